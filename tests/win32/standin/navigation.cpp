// What happens in the stand-in's page, in the documented order, each step posted to the queue:
// NavigationStarting (FrameNavigationStarting, then the frame's own handlers, for a frame) ->
// WebResourceRequested when a filter matches -> SourceChanged (a new URL) -> ContentLoading ->
// the document scripts run -> NavigationCompleted, all with one NavigationId. A cancelled
// navigation leaves the page as it was and completes with OPERATION_CANCELED, and so does one
// that a newer navigation of the main frame or Stop() supersedes.
#include <nlohmann/json.hpp>

#include "tests/win32/standin/event_args.h"
#include "tests/win32/standin/webview.h"

namespace standin {

// One object per navigation, shared by its posted steps. Steps in the queue are not withdrawn, so
// they look at these flags when they run and give up if the navigation has been overtaken or is
// over.
struct webview::navigation {
    UINT64 id;
    std::string url;
    // 0 is the main document; other values are keys of `frames_`.
    int frame_id;
    bool user_initiated;
    bool reload;
    // May be null, as for a navigation started in a new window, so it is tested before each use.
    std::shared_ptr<navigation_outcome> outcome;
    bool redirected = false;  // NavigationStarting is raised again, with the same id
    int redirects = 0;
    std::vector<std::pair<std::string, com_ptr<ICoreWebView2ExecuteScriptCompletedHandler>>> held_scripts{};  // ExecuteScript while under way
    bool finished = false;    // NavigationCompleted was raised
    bool superseded = false;  // a newer navigation or Stop(): only its completion is left
};

namespace {

// Gives the value of the first header with the wanted name, in any case of letters. In
// "Content-Type: text/html" the colon stands at 12, the length of the name, and the value is
// "text/html". A header that is not there gives an empty string.
std::string header_value(const std::string& headers, const std::string& wanted) {
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find('\n', start);
        // The last line may lack its newline.
        if (end == std::string::npos) end = headers.size();
        std::string line = headers.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto colon = line.find(':');
        // The colon has to stand exactly where the name would end. That rules out longer names
        // with the same start and keeps the comparison within the line.
        if (colon != std::string::npos && colon == wanted.size() &&
            std::equal(wanted.begin(), wanted.end(), line.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                   std::tolower(static_cast<unsigned char>(b)); })) {
            std::string value = line.substr(colon + 1);
            // With nothing but blanks the search gives npos, and erasing that many characters
            // leaves an empty value.
            value.erase(0, value.find_first_not_of(" \t"));
            return value;
        }
        start = end + 1;
    }
    return {};
}

// Reads the response as the engine does: the stream from where it stands to its end.
served_response read_response(ICoreWebView2WebResourceResponse* response) {
    served_response served;
    if (!response) return served;
    served.answered = true;
    response->get_StatusCode(&served.status);
    // The getter allocates the text and the caller frees it. CoTaskMemFree takes null, so the
    // failed case needs no branch.
    LPWSTR reason = nullptr;
    if (SUCCEEDED(response->get_ReasonPhrase(&reason))) served.reason = utf8(reason);
    CoTaskMemFree(reason);
    void* own = nullptr;
    // Succeeds for this program's own class alone; for another implementation the headers, and
    // with them the content type, stay empty. The void pointer is cast to the interface first,
    // because that is what the query handed out, and then to the class. The query added a
    // reference, which the Release below gives back.
    if (SUCCEEDED(response->QueryInterface(IID_standin_response, &own))) {
        // The headers as given to CreateWebResourceResponse.
        auto* ours = static_cast<web_resource_response*>(static_cast<ICoreWebView2WebResourceResponse*>(own));
        served.headers = ours->headers;
        ours->Release();
    }
    served.content_type = header_value(served.headers, "Content-Type");
    com_ptr<IStream> content;
    if (SUCCEEDED(response->get_Content(content.put())) && content) {
        char buffer[4096];
        // A short read does not end the loop; only a read of nothing or a failure does. A body of
        // 10000 bytes may come as 4096, 4096 and 1808, then 0. What arrived before a failure is
        // kept.
        for (;;) {
            ULONG read = 0;
            const HRESULT result = content->Read(buffer, sizeof buffer, &read);
            served.body.append(buffer, read);
            if (FAILED(result) || read == 0) break;
        }
    }
    return served;
}

// The count is raised before it is compared, so the 20th redirect is still followed and the 21st
// fails the navigation.
constexpr int longest_redirect_chain = 20;

// The status means something only if a handler answered.
bool is_error_status(const served_response& served) { return served.answered && served.status >= 400; }

}  // namespace

// Gives a reference and not a plain pointer, so the frame outlives a handler that removes it. A
// destroyed frame still in the map counts as not found.
com_ptr<frame> webview::find_frame(int id) const {
    const auto found = frames_.find(id);
    if (found == frames_.end() || found->second->destroyed) return {};
    return found->second;
}

// Notes one run for each registered document script, in the main document (frame 0) or in a frame.
void webview::record_script_runs(const std::string& document_url, int frame_id) {
    for (const auto& [id, script] : scripts_) the_engine().script_runs.push_back({id, document_url, frame_id});
}

void webview::begin_navigation(std::string url, int frame_id, bool user_initiated, bool reload,
                               std::shared_ptr<navigation_outcome> outcome) {
    // The id is drawn now and not when the step runs, so ids follow the order in which navigations
    // were asked for.
    auto step = std::make_shared<navigation>(navigation{the_engine().next_navigation_id++, canonical_uri(url), frame_id,
                                                        user_initiated, reload, std::move(outcome)});
    // Keeps the view alive until the step has run. It may be closed by then, which is why the
    // steps begin by asking is_closed().
    com_ptr<webview> self = com_ptr<webview>::share(this);
    the_engine().queue.post([self, step] { self->navigation_starting_step(step); });
}

// Runs from the queue for a new navigation, and directly from navigation_request_step after a
// redirect.
void webview::navigation_starting_step(std::shared_ptr<navigation> step) {
    if (is_closed()) return;
    auto args = make_object<navigation_starting_args>(step->url, step->user_initiated, step->redirected, step->id);
    if (step->frame_id == 0) {
        // Set just while the handlers run, so that a script they execute is held with this
        // navigation, which is not in `main_navigation_` yet.
        judged_ = step;
        navigation_starting_.raise(static_cast<ICoreWebView2*>(this), args.get());
        judged_.reset();
    } else {
        com_ptr<frame> target = find_frame(step->frame_id);
        if (!target) return;
        // One arguments object for both: the last Cancel written wins.
        frame_navigation_starting_.raise(static_cast<ICoreWebView2*>(this), args.get());
        target->navigation_starting.raise(static_cast<ICoreWebView2Frame*>(target.get()), args.get());
    }
    // A handler may have closed the view.
    if (is_closed()) return;
    com_ptr<webview> self = com_ptr<webview>::share(this);
    // A cancelled navigation returns before it could replace `main_navigation_`, so one already
    // under way carries on undisturbed.
    if (args->cancel) {
        run_held_scripts(*step);  // the page stays, and they run in it
        if (step->outcome) step->outcome->cancelled = true;
        the_engine().queue.post([self, step] {
            self->navigation_completed_step(step, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
        });
        return;
    }
    if (step->frame_id == 0) {
        // Only now, with the handlers' consent, does it overtake the older one. After a redirect
        // the step finds itself in `main_navigation_`; without the comparison it would cancel
        // itself. The older one's completion is posted ahead of this one's request.
        if (auto superseded = std::exchange(main_navigation_, step); superseded && superseded != step) {
            superseded->superseded = true;
            the_engine().queue.post([self, superseded] {
                self->navigation_completed_step(superseded, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
            });
        }
    }
    the_engine().queue.post([self, step] { self->navigation_request_step(step); });
}

void webview::navigation_request_step(std::shared_ptr<navigation> step) {
    // Nothing to report here: whoever superseded the navigation has posted its completion.
    if (is_closed() || step->superseded) return;
    com_ptr<webview> self = com_ptr<webview>::share(this);
    // The continuation runs at once when no filter matches, or later from the queue when handlers
    // were asked. Because of the second case it tests again whether the view is closed or the
    // navigation superseded.
    request_resource(step->url, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, [self, step](const served_response& served) {
        if (self->is_closed() || step->superseded) return;
        // A response from a handler goes before a redirect, so the target is followed only for an
        // unanswered request.
        if (auto target = the_engine().redirect_target(step->url); target && !served.answered) {
            // The server answers with a redirect: the same navigation starts again at the target.
            if (++step->redirects > longest_redirect_chain) {
                self->navigation_completed_step(step, false, COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED);
                return;
            }
            // The step keeps its id and its redirect count, and its handlers are asked again about
            // the new address. They can still cancel it there.
            step->url = canonical_uri(*target);
            step->redirected = true;
            self->navigation_starting_step(step);
            return;
        }
        // Asked only for an unanswered request: a handler can serve a page for an address that is
        // otherwise unreachable.
        const auto unreachable = served.answered ? std::nullopt : the_engine().unreachable_status(step->url);
        // An HTTP error still loads the server's page, but the navigation does not succeed.
        const bool failed = unreachable || is_error_status(served);
        self->navigation_commit_step(step, failed);
        // Handlers raised by the commit may have closed the view, stopped the navigation or had it
        // superseded; its completion is then no longer this step's to post.
        if (self->is_closed() || step->superseded) return;
        // An HTTP error has no status of its own here: a 404 completes as failed with UNKNOWN.
        const auto status = unreachable.value_or(COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
        the_engine().queue.post([self, step, failed, status] { self->navigation_completed_step(step, !failed, status); });
    });
}

// Puts the new document in place. For a frame that means its URL and its script runs; the events
// below belong to the main document.
void webview::navigation_commit_step(std::shared_ptr<navigation> step, bool error_page) {
    if (step->frame_id != 0) {
        com_ptr<frame> target = find_frame(step->frame_id);
        if (!target) return;
        target->url = step->url;
        if (!error_page) record_script_runs(step->url, step->frame_id);
        return;
    }
    // The old document goes, and its frames with it.
    destroy_all_frames();
    // The Destroyed handlers have just run and may have closed the view or stopped this
    // navigation.
    if (is_closed() || step->superseded) return;
    // Loading the same URL again raises no SourceChanged. The source is set before the event, so a
    // handler that reads it sees the new one.
    if (record->source != step->url) {
        record->source = step->url;
        auto changed = make_object<source_changed_args>(true);
        source_changed_.raise(static_cast<ICoreWebView2*>(this), changed.get());
        if (is_closed() || step->superseded) return;
    }
    auto loading = make_object<content_loading_args>(error_page, step->id);
    content_loading_.raise(static_cast<ICoreWebView2*>(this), loading.get());
    if (!error_page) record_script_runs(step->url, 0);
    // Comes after the source has changed, so the held scripts are recorded against the new
    // document.
    run_held_scripts(*step);
}

// S_OK means the script was taken, not that it ran: it may wait for a document, and the handler is
// called later in both cases.
HRESULT webview::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    if (!script) return E_INVALIDARG;
    auto completion = com_ptr<ICoreWebView2ExecuteScriptCompletedHandler>::share(handler);
    // The navigation being judged goes first. If it is cancelled, its scripts run in the page that
    // stays; if it goes on, in the new document.
    std::shared_ptr<navigation> under_way = judged_ ? judged_ : main_navigation_;
    if (under_way && !under_way->superseded) {
        under_way->held_scripts.emplace_back(utf8(script), completion);
    } else {
        run_script(utf8(script), completion);
    }
    return S_OK;
}

void webview::run_script(const std::string& script,
                         const com_ptr<ICoreWebView2ExecuteScriptCompletedHandler>& completion) {
    // Takes the source at this moment, so a script that was held counts for the document it ran in
    // and not the one it was sent from.
    the_engine().executed.push_back({script, record->source, 0});
    // The stand-in runs no script: the result is what an undefined value gives, "null".
    the_engine().queue.post([completion] {
        if (completion) completion->Invoke(S_OK, L"null");
    });
}

// The list is emptied before it is walked. Both the commit and the completion call this, and the
// second call must find nothing left.
void webview::run_held_scripts(navigation& step) {
    for (auto& [script, completion] : std::exchange(step.held_scripts, {})) run_script(script, completion);
}

// A navigation can have two completions in the queue, for instance its own success followed by the
// cancellation from a later Stop(). The first to run sets `finished` and the other does nothing,
// so the event is raised at most once.
void webview::navigation_completed_step(std::shared_ptr<navigation> step, bool success,
                                        COREWEBVIEW2_WEB_ERROR_STATUS status) {
    if (step->finished || is_closed()) return;
    step->finished = true;
    run_held_scripts(*step);  // it did not get to a new document
    // By now the member may hold a newer navigation, which must stay.
    if (main_navigation_ == step) main_navigation_.reset();
    if (step->outcome) {
        step->outcome->completed = true;
        step->outcome->success = success;
        step->outcome->status = status;
    }
    auto args = make_object<navigation_completed_args>(success, success ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : status,
                                                       step->id);
    // Web views raise this for the main document and frames for themselves. If the frame is gone
    // no event is raised, but the outcome above has been filled in.
    if (step->frame_id == 0) {
        navigation_completed_.raise(static_cast<ICoreWebView2*>(this), args.get());
    } else if (com_ptr<frame> target = find_frame(step->frame_id)) {
        target->navigation_completed.raise(static_cast<ICoreWebView2Frame*>(target.get()), args.get());
    }
}

// Ends the main document's navigation; those of frames go on. With nothing under way it still
// returns S_OK. Taking the navigation out of the member lets scripts run directly again.
HRESULT webview::Stop() {
    if (HRESULT state = usable(); FAILED(state)) return state;
    if (auto stopped = std::exchange(main_navigation_, nullptr)) {
        stopped->superseded = true;
        com_ptr<webview> self = com_ptr<webview>::share(this);
        the_engine().queue.post([self, stopped] {
            self->navigation_completed_step(stopped, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
        });
    }
    return S_OK;
}

// Asks the WebResourceRequested handlers for `url` and passes on what they gave. Callers must be
// ready for `then` to run before this returns, which it does when no filter matches.
void webview::request_resource(const std::string& url, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                               std::function<void(const served_response&)> then) {
    // One filter has to match in both context and address; two filters that each match one half do
    // not add up.
    const bool filtered = std::any_of(record->filters.begin(), record->filters.end(), [&](const resource_filter& filter) {
        return (filter.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.context == context) &&
               matches_wildcard(filter.uri, url);
    });
    if (!filtered) {
        then(served_response{});
        return;
    }
    auto args = make_object<web_resource_requested_args>(url, context);
    web_resource_requested_.raise(static_cast<ICoreWebView2*>(this), args.get());
    // The closure holds the arguments, so the response is still there when the last deferral is
    // completed.
    args->gate->handlers_done([args, url, then] {
        const served_response served = read_response(args->response.get());
        // Kept by URL: a later request for the same one replaces it, and an unanswered request is
        // noted too.
        the_engine().served[url] = served;
        then(served);
    });
}

void webview::destroy_all_frames() {
    // The map is emptied before a frame is destroyed, because Destroyed handlers can call back and
    // look up or add frames. The local copy keeps the loop's iterators valid and the frames alive.
    auto gone = std::move(frames_);
    frames_.clear();
    for (auto& [id, each] : gone) each->destroy();
}

// Gives the new frame's id, or 0 if the view is closed or the parent is unknown. The frame can be
// found from here on; its FrameCreated follows from the queue.
int webview::add_frame(const std::string& name, int parent_id) {
    if (is_closed() || (parent_id != 0 && !find_frame(parent_id))) return 0;
    const int id = the_engine().next_frame_id++;
    auto created = make_object<frame>(this, id, parent_id, name);
    frames_[id] = created;
    com_ptr<webview> self = com_ptr<webview>::share(this);
    the_engine().queue.post([self, created, parent_id] {
        // The frame may have been removed before its creation was announced; then it is not
        // announced at all.
        if (self->is_closed() || created->destroyed) return;
        auto args = make_object<frame_created_args>(com_ptr<ICoreWebView2Frame>::share(created.get()));
        if (parent_id == 0) {
            self->frame_created_.raise(static_cast<ICoreWebView2*>(self.get()), args.get());
        } else if (com_ptr<frame> parent = self->find_frame(parent_id)) {
            parent->frame_created.raise(static_cast<ICoreWebView2Frame*>(parent.get()), args.get());
        }
    });
    return id;
}

void webview::remove_frame(int id) {
    com_ptr<webview> self = com_ptr<webview>::share(this);
    the_engine().queue.post([self, id] {
        // The frames inside it go first.
        std::vector<int> order;
        // A std::function, because it calls itself. It adds a frame after its children: if 1
        // contains 2 and 2 contains 3, the order is 3, 2, 1. The ids are collected before anything
        // is destroyed, since handlers may change the map meanwhile.
        std::function<void(int)> collect = [&](int parent) {
            for (const auto& [child, each] : self->frames_) {
                if (each->parent_id == parent) collect(child);
            }
            order.push_back(parent);
        };
        if (!self->find_frame(id)) return;
        collect(id);
        for (int each : order) {
            // Looked up again, as a Destroyed handler may have taken this frame away already.
            const auto found = self->frames_.find(each);
            if (found == self->frames_.end()) continue;
            // The reference keeps the frame alive once it is out of the map, until destroy() is
            // done.
            com_ptr<frame> gone = found->second;
            self->frames_.erase(found);
            gone->destroy();
        }
    });
}

// False means the message was refused and no event will follow. The setting is tested now and not
// when the event is raised, so switching web messages off afterwards does not stop this one.
bool webview::raise_web_message(const std::string& document_url, const std::string& json, int frame_id) {
    if (is_closed() || !record->settings.web_message_enabled || !nlohmann::json::accept(json)) return false;
    if (frame_id != 0 && !find_frame(frame_id)) return false;
    const auto value = nlohmann::json::parse(json);
    std::optional<std::string> as_string;
    // The JSON text "hi" yields hi; numbers, objects and the like leave it unset. The handlers get
    // the JSON text as it was passed in, not written anew.
    if (value.is_string()) as_string = value.get<std::string>();
    auto args = make_object<web_message_args>(document_url, json, as_string);
    com_ptr<webview> self = com_ptr<webview>::share(this);
    the_engine().queue.post([self, args, frame_id] {
        if (self->is_closed()) return;
        if (frame_id == 0) {
            self->web_message_received_.raise(static_cast<ICoreWebView2*>(self.get()), args.get());
        } else if (com_ptr<frame> target = self->find_frame(frame_id)) {
            target->web_message_received.raise(static_cast<ICoreWebView2Frame*>(target.get()), args.get());
        }
    });
    return true;
}

void webview::raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    com_ptr<webview> self = com_ptr<webview>::share(this);
    the_engine().queue.post([self, kind] {
        if (self->is_closed()) return;
        auto args = make_object<process_failed_args>(kind);
        self->process_failed_.raise(static_cast<ICoreWebView2*>(self.get()), args.get());
        // The browser process is gone, and the web view with it.
        if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) self->close();
    });
}

// `outcome` must not be null, here and in the dialog, download and permission events below. It is
// filled in after the last deferral, so an unset `raised` can also mean that one is still open.
void webview::raise_new_window(const std::string& url, bool user_initiated, std::shared_ptr<new_window_outcome> outcome) {
    com_ptr<webview> self = com_ptr<webview>::share(this);
    the_engine().queue.post([self, url, user_initiated, outcome] {
        if (self->is_closed()) return;
        auto args = make_object<new_window_args>(canonical_uri(url), user_initiated);
        self->new_window_requested_.raise(static_cast<ICoreWebView2*>(self.get()), args.get());
        args->gate->handlers_done([args, outcome] {
            outcome->raised = true;
            outcome->handled = args->handled;
            outcome->new_window_set = static_cast<bool>(args->new_window);
            void* own = nullptr;
            // The supplied view must be of this class before it can be told to navigate. As in
            // read_response, the cast goes through the interface the query handed out.
            if (args->new_window && SUCCEEDED(args->new_window->QueryInterface(IID_standin_webview, &own))) {
                auto* target = static_cast<webview*>(static_cast<ICoreWebView2_4*>(own));
                // Depends on the window being set and not on Handled. The view may have been
                // closed while the event was deferred.
                if (!target->is_closed()) target->begin_navigation(args->uri, 0, args->user_initiated, false, nullptr);
                target->Release();
            }
        });
    });
}

void webview::raise_script_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const std::string& url, const std::string& message,
                                  std::shared_ptr<script_dialog_outcome> outcome) {
    com_ptr<webview> self = com_ptr<webview>::share(this);
    the_engine().queue.post([self, kind, url, message, outcome] {
        // Raised only in place of the engine's own dialogs.
        if (self->is_closed() || self->record->settings.default_script_dialogs_enabled) return;
        auto args = make_object<script_dialog_args>(url, kind, message);
        self->script_dialog_opening_.raise(static_cast<ICoreWebView2*>(self.get()), args.get());
        args->gate->handlers_done([args, outcome] {
            outcome->raised = true;
            outcome->accepted = args->accepted;
            outcome->result_text = args->result_text;
        });
    });
}

void webview::raise_download(const std::string& page_url, const std::string& download_url,
                             std::shared_ptr<download_outcome> outcome) {
    (void)page_url;  // not in the arguments: the engine hands over the download's URI only
    com_ptr<webview> self = com_ptr<webview>::share(this);
    the_engine().queue.post([self, download_url, outcome] {
        if (self->is_closed()) return;
        auto args = make_object<download_args>(download_url);
        self->download_starting_.raise(static_cast<ICoreWebView2*>(self.get()), args.get());
        args->gate->handlers_done([args, outcome] {
            outcome->raised = true;
            outcome->cancelled = args->cancel;
            outcome->handled = args->handled;
        });
    });
}

void webview::raise_permission(const std::string& url, COREWEBVIEW2_PERMISSION_KIND kind, bool user_initiated,
                               std::shared_ptr<COREWEBVIEW2_PERMISSION_STATE> outcome) {
    com_ptr<webview> self = com_ptr<webview>::share(this);
    the_engine().queue.post([self, url, kind, user_initiated, outcome] {
        if (self->is_closed()) return;
        auto args = make_object<permission_args>(url, kind, user_initiated);
        self->permission_requested_.raise(static_cast<ICoreWebView2*>(self.get()), args.get());
        // With no decision by a handler this writes DEFAULT over whatever the outcome held.
        args->gate->handlers_done([args, outcome] { *outcome = args->state; });
    });
}

void webview::set_title(const std::string& title) {
    // Set at once, while the event comes later: after two quick changes both events are raised,
    // and both find the second title.
    title_ = title;
    com_ptr<webview> self = com_ptr<webview>::share(this);
    the_engine().queue.post([self] {
        if (!self->is_closed()) self->document_title_changed_.raise(static_cast<ICoreWebView2*>(self.get()), static_cast<IUnknown*>(nullptr));
    });
}

// A request from the page outside a navigation. If no filter matches, the outcome says unanswered;
// if the view is closed or the frame gone, it is not written at all.
void webview::fetch(const std::string& url, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, int frame_id,
                    std::shared_ptr<served_response> outcome) {
    com_ptr<webview> self = com_ptr<webview>::share(this);
    the_engine().queue.post([self, url, context, frame_id, outcome] {
        if (self->is_closed() || (frame_id != 0 && !self->find_frame(frame_id))) return;
        self->request_resource(canonical_uri(url), context, [outcome](const served_response& served) { *outcome = served; });
    });
}

}  // namespace standin
