// The stand-in's core web view: the calls the program makes, recorded, and their completions
// posted to the queue.
#include "tests/win32/standin/webview.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "tests/win32/standin/event_args.h"

namespace standin {

// {5b0a6c8e-2f61-4c3e-9d0a-7e4f1c2b9a31}
const IID IID_standin_webview = {0x5b0a6c8e, 0x2f61, 0x4c3e, {0x9d, 0x0a, 0x7e, 0x4f, 0x1c, 0x2b, 0x9a, 0x31}};

namespace {

constexpr char default_user_agent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 "
    "Safari/537.36 Edg/131.0.2903.70";

// Navigate takes absolute URIs only ("localhost" is refused): a scheme, then a colon.
bool is_absolute_uri(const std::string& uri) {
    // The scheme must start with a letter and continue with letters, digits, '+', '-' or '.':
    // "about:blank" passes, while "/a:b" fails on its first character. An empty string has no
    // colon and is refused before uri[0] is read.
    const auto colon = uri.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(uri[0]))) return false;
    return std::all_of(uri.begin(), uri.begin() + static_cast<std::ptrdiff_t>(colon), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
    });
}

}  // namespace

webview::webview(std::shared_ptr<view_record> record)
    : com_object({&IID_ICoreWebView2, &IID_ICoreWebView2_2, &IID_ICoreWebView2_3, &IID_ICoreWebView2_4,
                  &IID_standin_webview}),
      record(std::move(record)), settings_(make_object<settings_object>(this->record)) {
    this->record->user_agent = default_user_agent;
    the_engine().live_view = this;
}

// live_view is a plain pointer, so it has to be cleared before the object goes. The comparison
// matters when a newer view has already replaced this one: clearing it regardless would lose that
// view.
webview::~webview() {
    close();
    if (the_engine().live_view == this) the_engine().live_view = nullptr;
}

// The gate for the calls below. The thread is checked first, so a call from the wrong thread gets
// that error even on a closed view, and the record is not read.
HRESULT webview::usable() const {
    if (HRESULT thread = the_engine().check_thread(); FAILED(thread)) return thread;
    return record->closed ? HRESULT_FROM_WIN32(ERROR_INVALID_STATE) : S_OK;
}

// Runs at most once per view: the flag is set before anything is torn down, so a later call, such
// as the destructor's after an explicit close, returns at once. The flag lives in the shared
// record, where usable() reads it to refuse further calls.
void webview::close() {
    if (record->closed) return;
    record->closed = true;
    main_navigation_.reset();
    judged_.reset();
    // The frames go with the page, without events: the web view is gone.
    for (auto& [id, each] : frames_) {
        // A frame object may outlive its entry in frames_, so it is marked destroyed and loses its
        // pointer back to this view before the map is emptied.
        each->destroyed = true;
        each->view = nullptr;
        each->destroyed_handlers.clear();
        each->navigation_starting.clear();
        each->navigation_completed.clear();
        each->web_message_received.clear();
        each->frame_created.clear();
    }
    frames_.clear();
    navigation_starting_.clear();
    frame_navigation_starting_.clear();
    navigation_completed_.clear();
    source_changed_.clear();
    content_loading_.clear();
    new_window_requested_.clear();
    web_message_received_.clear();
    process_failed_.clear();
    web_resource_requested_.clear();
    script_dialog_opening_.clear();
    permission_requested_.clear();
    document_title_changed_.clear();
    frame_created_.clear();
    download_starting_.clear();
}

// Defines the add_ and remove_ pair for one event. Adding needs a usable view; removing goes
// straight to the list, so after close() it meets a list already emptied.
#define STANDIN_EVENT(Name, Handler, list)                                                  \
    HRESULT webview::add_##Name(Handler* handler, EventRegistrationToken* token) {          \
        if (HRESULT state = usable(); FAILED(state)) return state;                          \
        return list.add(handler, token);                                                    \
    }                                                                                       \
    HRESULT webview::remove_##Name(EventRegistrationToken token) { return list.remove(token); }
// The list is named separately because the handler type does not identify it: the main frame's and
// the other frames' NavigationStarting share one type but keep separate lists.
STANDIN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler, navigation_starting_)
STANDIN_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler, frame_navigation_starting_)
STANDIN_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler, navigation_completed_)
STANDIN_EVENT(SourceChanged, ICoreWebView2SourceChangedEventHandler, source_changed_)
STANDIN_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler, content_loading_)
STANDIN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler, new_window_requested_)
STANDIN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler, web_message_received_)
STANDIN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler, process_failed_)
STANDIN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler, web_resource_requested_)
STANDIN_EVENT(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler, script_dialog_opening_)
STANDIN_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler, permission_requested_)
STANDIN_EVENT(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler, document_title_changed_)
STANDIN_EVENT(FrameCreated, ICoreWebView2FrameCreatedEventHandler, frame_created_)
STANDIN_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler, download_starting_)
#undef STANDIN_EVENT

HRESULT webview::get_Settings(ICoreWebView2Settings** out) {
    // Every call hands out the same settings object, with a reference added that the caller must
    // release.
    if (HRESULT state = usable(); FAILED(state)) return state;
    if (!out) return E_POINTER;
    *out = settings_.get();
    settings_->AddRef();
    return S_OK;
}

HRESULT webview::get_Source(LPWSTR* out) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    return copy_out(record->source, out);
}

HRESULT webview::get_DocumentTitle(LPWSTR* out) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    return copy_out(title_, out);
}

// A null uri becomes an empty string, which has no scheme and so gives E_INVALIDARG. Refused
// targets are not recorded; accepted ones are recorded before the navigation begins, so the record
// shows what was asked whatever the handlers then decide.
HRESULT webview::Navigate(LPCWSTR uri) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    const std::string target = utf8(uri);
    if (!is_absolute_uri(target)) return E_INVALIDARG;
    the_engine().navigations.push_back({target, false});
    // Navigations the program starts count as the user's.
    begin_navigation(target, 0, true, false, nullptr);
    return S_OK;
}

// Reuses the current source as the target, and marks the entry as a reload so that it can be told
// from a Navigate to the same URL.
HRESULT webview::Reload() {
    if (HRESULT state = usable(); FAILED(state)) return state;
    the_engine().navigations.push_back({record->source, true});
    begin_navigation(record->source, 0, true, true, nullptr);
    return S_OK;
}

HRESULT webview::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    if (!script) return E_INVALIDARG;
    // The counter belongs to the engine, not the view, so views that follow one another do not
    // hand out the same id while it keeps counting.
    const std::string id = std::to_string(the_engine().next_script_id++);
    // Kept twice: scripts_ is this view's own set, from which removal erases, while the engine's
    // list retains the entry for reading back.
    scripts_.emplace_back(id, utf8(script));
    the_engine().scripts.push_back({id, utf8(script), false});
    auto completion = com_ptr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(handler);
    // The handler is not invoked inside this call but when the queue runs, so the program sees its
    // completion only after the method has returned. The lambda holds its own pointer to the
    // handler and a copy of the id, and does not touch the view. A null handler is allowed.
    the_engine().queue.post([completion, id] {
        if (completion) completion->Invoke(S_OK, utf16(id).c_str());
    });
    return S_OK;
}

HRESULT webview::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    const std::string key = utf8(id);
    // An id that matches nothing, null included, changes nothing and still returns S_OK. In the
    // engine's list the script is only flagged, so that a test can see it was once registered.
    std::erase_if(scripts_, [&](const auto& script) { return script.first == key; });
    for (auto& each : the_engine().scripts) {
        if (each.id == key) each.removed = true;
    }
    return S_OK;
}

HRESULT webview::PostWebMessageAsJson(LPCWSTR json) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    const std::string text = utf8(json);
    // accept() checks the syntax without throwing, so malformed text ends as E_INVALIDARG and
    // leaves no record.
    if (!json || !nlohmann::json::accept(text)) return E_INVALIDARG;
    // The message is recorded even while web messages are disabled; the last field then says it
    // was not delivered. Source and setting are taken as they stand at the time of the call.
    the_engine().messages.push_back({text, true, record->source, 0, record->settings.web_message_enabled});
    return S_OK;
}

HRESULT webview::PostWebMessageAsString(LPCWSTR text) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    if (!text) return E_INVALIDARG;
    // Plain text needs no syntax check, so an empty string is accepted and only null is refused.
    the_engine().messages.push_back({utf8(text), false, record->source, 0, record->settings.web_message_enabled});
    return S_OK;
}

HRESULT webview::AddWebResourceRequestedFilter(const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    // ALL and OTHER are the first and last values of the enumeration, so this rejects numbers cast
    // from outside it.
    if (!uri || context < COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || context > COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER)
        return E_INVALIDARG;
    record->filters.push_back({utf8(uri), context});
    return S_OK;
}

HRESULT webview::RemoveWebResourceRequestedFilter(const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    const std::string pattern = utf8(uri);
    auto& filters = record->filters;
    // The pattern is compared as text, not as a wildcard, and the context must agree too. Adding
    // does not merge duplicates, and one call removes one entry, so a filter added twice has to be
    // removed twice.
    const auto found = std::find_if(filters.begin(), filters.end(), [&](const resource_filter& filter) {
        return filter.uri == pattern && filter.context == context;
    });
    if (found == filters.end()) return E_INVALIDARG;  // only a filter that was added can be removed
    filters.erase(found);
    return S_OK;
}

HRESULT new_window_args::put_NewWindow(ICoreWebView2* value) {
    if (value) {
        // Only a web view of the same environment can take the new window: here, one of ours.
        void* own = nullptr;
        if (FAILED(value->QueryInterface(IID_standin_webview, &own))) return E_INVALIDARG;
        static_cast<IUnknown*>(own)->Release();
    }
    // A null value skips the check and clears any window set earlier.
    new_window = com_ptr<ICoreWebView2>::share(value);
    return S_OK;
}

}  // namespace standin
