/*
 * Runs one web view from the moment it gets a controller until it is detached. attach() applies
 * the settings, connects the events and registers the document scripts one after another; only
 * then does begin() ask for the first page and mark the view ready. Until that point navigate()
 * and evaluate_script() just note what was asked. Afterwards the event handlers judge navigations,
 * pass messages to the host, serve built-in pages and recover from failed processes. The state
 * outlives each attachment, so a new engine can go on where the lost one stopped.
 */
#include "framework/win32/webview2_view.h"

#include <memory>
#include <optional>
#include <vector>

#include "framework/crash_loop_limit.h"
#include "framework/fail_fast.h"
#include "framework/program_navigation.h"
#include "framework/win32/asset_responses.h"
#include "framework/win32/com_callback.h"
#include "framework/win32/content_requests.h"
#include "framework/win32/document_scripts.h"
#include "framework/win32/engine_text.h"
#include "framework/win32/frame_navigations.h"
#include "framework/win32/input_presses.h"
#include "framework/win32/page_failures.h"
#include "framework/win32/posted_tasks.h"
#include "framework/win32/view_settings.h"
#include "framework/win32/web_messages.h"
#include "framework/win32/wide_text.h"

namespace zuvo::fw::win32 {

// Everything the public class works with. The event handlers hold its plain address, so it must
// stay at one place in memory and detach() must remove them before it is destroyed.
struct webview2_view::state {
    state(const window_options& options_, const app_config& config_, window& owner_, window_host& host_,
          std::function<void()> engine_lost_)
        : options(options_), config(config_), owner(owner_), host(host_), engine_lost(std::move(engine_lost_)) {
        // A failed open() is no set-up error: evaluate_script() then runs its scripts at once
        // instead of deferring them.
        can_defer = later.open().ok();
    }

    window_options options;
    // The options are copied, but config, owner and host are only referred to and must outlive
    // this object.
    const app_config& config;
    window& owner;
    window_host& host;
    std::function<void()> engine_lost;

    // Set by attach() and dropped by detach(). An empty `core` is the sign that no view is
    // attached, and load(), run_script() and source() test it.
    com_ptr<ICoreWebView2Environment> environment;
    com_ptr<ICoreWebView2Controller> controller;
    com_ptr<ICoreWebView2> core;
    // One per handler added to the view, each removing its own.
    std::vector<std::function<void()>> removers;
    frame_navigations frames;
    // Each attach() counts; a completion of an earlier one finds a newer count and does nothing.
    std::uint64_t attachment = 0;
    std::vector<std::string> scripts;
    // The document scripts are registered and the first navigation asked for.
    bool ready = false;
    // Set by the first navigation that `order` does not drop, even if the host then refuses it.
    // detach() clears it, so each attachment has its own first page.
    bool first_page_started = false;
    std::optional<std::string> asked_url;  // the last navigate() before ready
    // Kept in the order asked. detach() leaves them alone, so scripts asked for before the view
    // was ready wait for the next attachment.
    std::vector<std::string> asked_scripts;
    std::string last_shown;  // the top document's address when the engine was last seen alive
    // Keeps the program's own navigations apart from the page's. ask() gives an address to load
    // now or nothing; settled() is called when the one on its way has ended, and may give the next
    // to load.
    program_navigation order;
    // Belongs to the state and not to an attachment: failures counted under a lost engine still
    // count under its successor.
    crash_loop_limit crashes;
    input_presses presses{session_last_input_tick};
    // A script asked for while the engine asks about a main-frame navigation runs once that
    // question is answered: the engine would run it in the navigation's new document otherwise,
    // and a refused navigation has none.
    bool judging_main_navigation = false;
    posted_tasks later;
    bool can_defer = false;

    result<void> subscribe();
    HRESULT register_scripts_from(std::size_t index, std::uint64_t attached);
    void begin();
    void detach();
    result<void> load(const std::string& url);
    result<void> run_script(const std::string& script);
    std::string source() const;

    void on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args);
    void judge_main_navigation(ICoreWebView2NavigationStartingEventArgs* args);
    void on_frame_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args);
    void on_content_loading();
    void on_navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args);
    void on_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs* args);
    void on_web_message_received(ICoreWebView2WebMessageReceivedEventArgs* args);
    void on_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args);
    void on_process_failed(ICoreWebView2ProcessFailedEventArgs* args);
};

namespace {

// Adds `function` as the handler of `target`'s event and notes how to remove it.
template <class Handler, class Interface, class Function>
bool add_handler(std::vector<std::function<void()>>& removers, Interface* target,
                 HRESULT (STDMETHODCALLTYPE Interface::*add)(Handler*, EventRegistrationToken*),
                 HRESULT (STDMETHODCALLTYPE Interface::*remove)(EventRegistrationToken), REFIID iid, Function function) {
    auto handler = make_callback<Handler>(iid, std::move(function));
    EventRegistrationToken token{};
    // A handler that could not be added leaves no remover behind; those added before it keep
    // theirs until detach().
    if (FAILED((target->*add)(handler.get(), &token))) return false;
    // The remover holds its own reference, as the target may be a local pointer of the caller:
    // subscribe() lets go of its ICoreWebView2_4 on return, long before the handler is removed.
    auto kept = com_ptr<Interface>::share(target);
    removers.push_back([kept, remove, token] { (kept.get()->*remove)(token); });
    return true;
}

// Without a handler in the options, every navigation is allowed.
navigation_verdict ask(const window_options& options, const navigation_request& request) {
    return options.on_navigation ? options.on_navigation(request) : navigation_verdict::allow;
}

// For refusals that come from a completion, when attach() has usually returned already and no
// caller is left to take an error. It ends the program.
[[noreturn]] void refused_scripts(HRESULT error) {
    fail_fast("Failed to setup app: the web view did not take its page scripts: " + hresult_text(error));
}

// A getter that fails counts as false, so a navigation is not taken for the user's own unless the
// engine says so.
bool flag(HRESULT (STDMETHODCALLTYPE ICoreWebView2NavigationStartingEventArgs::*get)(BOOL*),
          ICoreWebView2NavigationStartingEventArgs* args) {
    BOOL value = FALSE;
    return SUCCEEDED((args->*get)(&value)) && value;
}

}  // namespace

// ---- set-up ----

result<void> webview2_view::state::subscribe() {
    ICoreWebView2* view = core.get();
    // The chain stops at the first handler that cannot be added. The ones before it stay connected
    // until attach() sees the error and calls detach().
    const bool all =
        add_handler<ICoreWebView2NavigationStartingEventHandler>(
            removers, view, &ICoreWebView2::add_NavigationStarting, &ICoreWebView2::remove_NavigationStarting,
            IID_ICoreWebView2NavigationStartingEventHandler,
            [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                on_navigation_starting(args);
                return S_OK;
            }) &&
        add_handler<ICoreWebView2ContentLoadingEventHandler>(
            removers, view, &ICoreWebView2::add_ContentLoading, &ICoreWebView2::remove_ContentLoading,
            IID_ICoreWebView2ContentLoadingEventHandler, [this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
                on_content_loading();
                return S_OK;
            }) &&
        add_handler<ICoreWebView2NavigationCompletedEventHandler>(
            removers, view, &ICoreWebView2::add_NavigationCompleted, &ICoreWebView2::remove_NavigationCompleted,
            IID_ICoreWebView2NavigationCompletedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
                on_navigation_completed(args);
                return S_OK;
            }) &&
        add_handler<ICoreWebView2NewWindowRequestedEventHandler>(
            removers, view, &ICoreWebView2::add_NewWindowRequested, &ICoreWebView2::remove_NewWindowRequested,
            IID_ICoreWebView2NewWindowRequestedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                on_new_window_requested(args);
                return S_OK;
            }) &&
        add_handler<ICoreWebView2WebMessageReceivedEventHandler>(
            removers, view, &ICoreWebView2::add_WebMessageReceived, &ICoreWebView2::remove_WebMessageReceived,
            IID_ICoreWebView2WebMessageReceivedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                on_web_message_received(args);
                return S_OK;
            }) &&
        add_handler<ICoreWebView2WebResourceRequestedEventHandler>(
            removers, view, &ICoreWebView2::add_WebResourceRequested, &ICoreWebView2::remove_WebResourceRequested,
            IID_ICoreWebView2WebResourceRequestedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                on_web_resource_requested(args);
                return S_OK;
            }) &&
        add_handler<ICoreWebView2ProcessFailedEventHandler>(
            removers, view, &ICoreWebView2::add_ProcessFailed, &ICoreWebView2::remove_ProcessFailed,
            IID_ICoreWebView2ProcessFailedEventHandler, [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                on_process_failed(args);
                return S_OK;
            }) &&
        add_handler<ICoreWebView2ScriptDialogOpeningEventHandler>(
            removers, view, &ICoreWebView2::add_ScriptDialogOpening, &ICoreWebView2::remove_ScriptDialogOpening,
            IID_ICoreWebView2ScriptDialogOpeningEventHandler,
            [](ICoreWebView2*, ICoreWebView2ScriptDialogOpeningEventArgs* args) {
                answer_script_dialog(args);
                return S_OK;
            }) &&
        add_handler<ICoreWebView2PermissionRequestedEventHandler>(
            removers, view, &ICoreWebView2::add_PermissionRequested, &ICoreWebView2::remove_PermissionRequested,
            IID_ICoreWebView2PermissionRequestedEventHandler,
            [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
                answer_permission(args);
                return S_OK;
            });
    if (!all) return fail("cannot connect the web view's events");
    // Without its download event a page could save files through the engine's own download bar.
    auto view4 = core.query<ICoreWebView2_4>(IID_ICoreWebView2_4);
    if (!view4 || !add_handler<ICoreWebView2DownloadStartingEventHandler>(
                      removers, view4.get(), &ICoreWebView2_4::add_DownloadStarting,
                      &ICoreWebView2_4::remove_DownloadStarting, IID_ICoreWebView2DownloadStartingEventHandler,
                      [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                          answer_download(args);
                          return S_OK;
                      }))
        return fail("the web engine does not report downloads (no ICoreWebView2_4)");
    // This subscription keeps its own record: it is ended by frames.stop() in detach(), not by a
    // remover.
    if (auto watched = frames.watch(view, [this](ICoreWebView2NavigationStartingEventArgs* args) {
            on_frame_navigation_starting(args);
        });
        !watched)
        return watched;
    // The engine raises WebResourceRequested only for addresses that match a filter, so without
    // this one the handler added above would never be called.
    const std::wstring filter = widen(local_asset_filter());
    if (FAILED(core->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL)))
        return fail("cannot serve the built-in pages in the web view");
    removers.push_back([view = core, filter] {
        view->RemoveWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    });
    return {};
}

// One at a time, each after the one before has been taken, so the engine runs them in this order;
// the first navigation waits for the last. A script the engine refuses later than attach() is a
// set-up failure all the same: without its scripts no page may be shown.
HRESULT webview2_view::state::register_scripts_from(std::size_t index, std::uint64_t attached) {
    // With two scripts, index 0 is registered here, its completion registers index 1, and that
    // one's completion arrives with index 2, the size, and begins. With no scripts, begin() runs
    // at once, still inside attach().
    if (index == scripts.size()) {
        begin();
        return S_OK;
    }
    auto taken = make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
        [this, index, attached](HRESULT error, LPCWSTR) {
            // Each detach() raises the count. If a script was registered under 3 and the view has
            // been detached since, the count is 4 and this completion must not go on with the list
            // on another view.
            if (attached != attachment) return S_OK;  // detached meanwhile
            if (FAILED(error)) refused_scripts(error);
            // Only a failure to register script 0 is returned to attach(). One further down the
            // list surfaces here, inside a completion, and ends the program.
            if (const HRESULT next = register_scripts_from(index + 1, attached); FAILED(next)) refused_scripts(next);
            return S_OK;
        });
    return core->AddScriptToExecuteOnDocumentCreated(widen(scripts[index]).c_str(), taken.get());
}

// Chooses the first page: the last address asked for while not ready, else the one shown before
// the engine was lost, else the configured one. It is loaded directly and not through `order`, so
// it does not count as a program navigation on its way.
void webview2_view::state::begin() {
    ready = true;
    std::string first = options.url;
    if (asked_url)
        first = *asked_url;
    else if (!last_shown.empty())
        first = last_shown;  // a new engine shows again what the lost one showed
    asked_url.reset();
    (void)load(first);
    // Moved out first, so the stored list is empty before any script runs. They go to the engine
    // in the order they were asked for, after the first navigation has been requested.
    auto scripts_asked = std::move(asked_scripts);
    asked_scripts.clear();
    for (const auto& script : scripts_asked) (void)run_script(script);
}

// Undoes an attachment, whole or half made; with nothing attached it does no harm, so attach(),
// its error paths and the destructor all use it. The count goes up first, so that completions
// still to come see they are out of date.
void webview2_view::state::detach() {
    ++attachment;
    ready = false;
    first_page_started = false;
    // Must be read before `core` is let go. A dead engine may give no address, and then the last
    // known one is kept.
    if (auto shown = source(); !shown.empty()) last_shown = std::move(shown);
    auto removing = std::move(removers);
    removers.clear();
    // Handlers are removed while the view is still held. Dropping the references alone would not
    // do: the window or the engine may hold the view longer, and would go on calling into this
    // state.
    for (auto& remove : removing) remove();
    frames.stop();
    core.reset();
    controller.reset();
    environment.reset();
}

// Success means only that the engine took the request. Whether the page arrives is told later by
// the navigation events.
result<void> webview2_view::state::load(const std::string& url) {
    if (!core) return fail("the web view is gone");
    const HRESULT hr = core->Navigate(widen(url).c_str());
    if (FAILED(hr)) return fail("cannot navigate to " + url + ": " + hresult_text(hr));
    return {};
}

result<void> webview2_view::state::run_script(const std::string& script) {
    if (!core) return fail("the web view is gone");
    // Nothing waits for the script or its result.
    auto done = make_callback<ICoreWebView2ExecuteScriptCompletedHandler>(
        IID_ICoreWebView2ExecuteScriptCompletedHandler, [](HRESULT, LPCWSTR) { return S_OK; });
    const HRESULT hr = core->ExecuteScript(widen(script).c_str(), done.get());
    if (FAILED(hr)) return fail("cannot run a script in the web view: " + hresult_text(hr));
    return {};
}

std::string webview2_view::state::source() const {
    if (!core) return {};
    return read_engine_text([this](LPWSTR* text) { return core->get_Source(text); });
}

// ---- events ----

void webview2_view::state::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
    // The flag is set out here because the judging has several ways out and each must clear it.
    // The host's callbacks run in between and may call evaluate_script(), which reads it.
    judging_main_navigation = true;
    judge_main_navigation(args);
    judging_main_navigation = false;
}

void webview2_view::state::judge_main_navigation(ICoreWebView2NavigationStartingEventArgs* args) {
    const std::string uri = read_engine_text([args](LPWSTR* text) { return args->get_Uri(text); });
    const bool user_gesture = flag(&ICoreWebView2NavigationStartingEventArgs::get_IsUserInitiated, args);
    const bool redirect = flag(&ICoreWebView2NavigationStartingEventArgs::get_IsRedirected, args);
    // Decided before the host is asked: a dropped navigation reaches neither on_navigation nor
    // on_page_load.
    if (order.drops(uri, user_gesture, redirect)) {
        args->put_Cancel(TRUE);
        // The page's own navigation stopped the program's: it begins again.
        if (const auto& again = order.on_its_way()) (void)load(*again);
        return;
    }
    // Loading the held address does not end the judging of this one: the first page is still put
    // to the host below.
    if (!first_page_started) {
        first_page_started = true;
        // The first page is under way: the program's navigation held until now replaces it.
        if (auto held = order.settled()) (void)load(*held);
    }
    const navigation_request request{uri, navigation_frame::main, user_gesture, presses.serial_for(user_gesture)};
    // The frame is known: there is nothing to wait for.
    if (ask(options, request) != navigation_verdict::allow) {
        args->put_Cancel(TRUE);
        // The program's own navigation refused: none is on its way any more.
        if (order.on_its_way() == uri) (void)order.settled();
        return;
    }
    // A redirect raises this event again for the same navigation. The host judges both addresses,
    // but `started` is reported once: going to A and being sent on to B gives started for A and,
    // on success, finished for B.
    if (!redirect && options.on_page_load) options.on_page_load(owner, uri, page_load_event::started);
}

void webview2_view::state::on_frame_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
    const std::string uri = read_engine_text([args](LPWSTR* text) { return args->get_Uri(text); });
    const bool user_gesture = flag(&ICoreWebView2NavigationStartingEventArgs::get_IsUserInitiated, args);
    const navigation_request request{uri, navigation_frame::sub, user_gesture, presses.serial_for(user_gesture)};
    // Frames are only judged. They do not touch `order`, and they report no page load.
    if (ask(options, request) != navigation_verdict::allow) args->put_Cancel(TRUE);
}

void webview2_view::state::on_content_loading() {
    // A page other than the first one has arrived: so has the program's navigation on its way.
    if (source() != options.url)
        if (auto next = order.settled()) (void)load(*next);
}

void webview2_view::state::on_navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args) {
    // The starting values stand in for a getter that fails: the navigation then counts as failed
    // for an unknown reason, not as loaded or cancelled.
    BOOL success = FALSE;
    COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
    args->get_IsSuccess(&success);
    args->get_WebErrorStatus(&status);
    if (success) {
        // Noted now because a lost engine may no longer be able to tell its address; begin() then
        // uses this one.
        last_shown = source();
        if (options.on_page_load) options.on_page_load(owner, last_shown, page_load_event::finished);
        return;
    }
    // Cancelled or superseded: another navigation decided what comes next.
    if (status == COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED) return;
    // The failed navigation is over, so one the program asked for meanwhile is loaded now and does
    // not wait for an event that may not come.
    if (auto next = order.settled()) (void)load(*next);
}

void webview2_view::state::on_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs* args) {
    // No window is ever made: the opener gets one that closes at once.
    args->put_Handled(TRUE);
    const std::string uri = read_engine_text([args](LPWSTR* text) { return args->get_Uri(text); });
    BOOL user_gesture = FALSE;
    args->get_IsUserInitiated(&user_gesture);
    // The engine has its answer already, so whatever the host does with the request opens no
    // window in this view. It gets default window features, not the ones the page asked for.
    if (!options.on_new_window) return;
    const navigation_request request{uri, navigation_frame::unknown, user_gesture != FALSE,
                                     presses.serial_for(user_gesture != FALSE)};
    options.on_new_window(request, window_features{});
}

void webview2_view::state::on_web_message_received(ICoreWebView2WebMessageReceivedEventArgs* args) {
    // The top document's address, as the engine saw it send the message.
    const std::string page = read_engine_text([args](LPWSTR* text) { return args->get_Source(text); });
    const std::string json = read_engine_text([args](LPWSTR* text) { return args->get_WebMessageAsJson(text); });
    auto call = read_posted_call(json);
    // A text that is no call is dropped without an answer, since there is no usable id to send one
    // to.
    if (!call) return;
    // The answer may come after detach() has let go of `core`, so the callback keeps a reference
    // of its own, and copies of the id and the page's address.
    auto view = core;
    const std::string id = call->id;
    // An answer given within this event goes to the document that asked: nothing else can have
    // come in meanwhile. A later one goes only to a document of the caller's origin.
    auto answering_now = std::make_shared<bool>(true);
    // The flag is shared because the callback can outlive this function. It is true only while
    // invoke() runs, so an answer given straight away skips the origin test.
    host.invoke(owner, page, call->command, call->args, [view, page, id, answering_now](result<nlohmann::json> answer) {
        if (!*answering_now) {
            const std::string now = read_engine_text([&view](LPWSTR* text) { return view->get_Source(text); });
            if (origin_text(now) != origin_text(page)) return;
        }
        view->PostWebMessageAsJson(widen(answer_text(id, answer)).c_str());
    });
    *answering_now = false;
}

void webview2_view::state::on_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args) {
    com_ptr<ICoreWebView2WebResourceRequest> request;
    // Each early return sets no response, which leaves the request to the engine's normal
    // handling. The same happens below when no response object can be made.
    if (FAILED(args->get_Request(request.put())) || !request) return;
    const std::string uri = read_engine_text([&request](LPWSTR* text) { return request->get_Uri(text); });
    const auto path = local_asset_request_path(uri);
    if (!path) return;
    auto response = make_asset_response(environment.get(), answer_asset_request(config, *path));
    if (response) args->put_Response(response->get());
}

void webview2_view::state::on_process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
    if (FAILED(args->get_ProcessFailedKind(&kind))) return;
    // The kind of failure, the failures counted so far and the present time together decide the
    // step. Repeated crashes can thus lead to another step than a single one.
    switch (recovery_for(kind, crashes, crash_loop_limit::clock::now())) {
    case failure_recovery::none:
        return;
    case failure_recovery::reload: {
        // Reload brings back the page shown in its own history entry; before any page, the first one.
        const std::string shown = source();
        if (shown.empty() || shown == "about:blank")
            (void)load(options.url);
        else
            core->Reload();
        return;
    }
    case failure_recovery::offline_page:
        (void)load(offline_notice_page(options.url));
        return;
    case failure_recovery::new_engine:
        // The window closes this controller and attaches a new one; the handlers go then, outside
        // this event. The new engine shows the page last seen loaded.
        if (engine_lost) engine_lost();
        return;
    }
}

// ---- webview2_view ----

webview2_view::webview2_view(const window_options& options, const app_config& config, window& owner,
                             window_host& host, std::function<void()> engine_lost)
    : state_(std::make_unique<state>(options, config, owner, host, std::move(engine_lost))) {}

// The handlers point into the state, so they are removed here, before its members are destroyed.
webview2_view::~webview2_view() { state_->detach(); }

result<void> webview2_view::attach(com_ptr<ICoreWebView2Environment> environment,
                                   com_ptr<ICoreWebView2Controller> controller) {
    state& s = *state_;
    // Also run for a first attachment: it gives this one a new count and, on a later one,
    // remembers the old page. Each failure below detaches again, so no half-connected view is left
    // behind.
    s.detach();
    if (!environment || !controller) return fail("no web view to attach to");
    s.environment = std::move(environment);
    s.controller = std::move(controller);
    if (FAILED(s.controller->get_CoreWebView2(s.core.put())) || !s.core) {
        s.detach();
        return fail("the web view's controller has no web view");
    }
    // The engine applies changed settings from the next navigation on, so they come before the
    // scripts, whose last completion starts the first page.
    auto set_up = [&]() -> result<void> {
        if (auto applied = apply_view_settings(s.core.get(), s.options.user_agent); !applied) return applied;
        return s.subscribe();
    }();
    if (!set_up) {
        s.detach();
        return set_up;
    }
    s.scripts = document_scripts(s.options);
    // Success here means the first script was accepted for registration, not that a page is
    // loading: the view becomes ready when the last one is done.
    if (const HRESULT hr = s.register_scripts_from(0, s.attachment); FAILED(hr)) {
        s.detach();
        return fail("the web view did not take its page scripts: " + hresult_text(hr));
    }
    return {};
}

void webview2_view::detach() { state_->detach(); }

result<void> webview2_view::navigate(const std::string& url) {
    state& s = *state_;
    if (!s.ready) {
        // Only the latest address counts: navigate(A) and then navigate(B) before the view is
        // ready loads B alone. After a detach() the address waits for the next attach().
        s.asked_url = url;
        return {};
    }
    // Nothing from ask() means the address is held until the present navigation settles. The
    // caller gets success for that too.
    if (auto now = s.order.ask(url)) return s.load(*now);
    return {};
}

result<void> webview2_view::evaluate_script(const std::string& script) {
    state& s = *state_;
    if (!s.ready) {
        s.asked_scripts.push_back(script);
        return {};
    }
    // The task carries the attachment count, so a script put off for one view is dropped if that
    // view has been detached before the task runs. It goes to whatever document is current by
    // then.
    if (s.judging_main_navigation && s.can_defer) {
        const std::uint64_t attached = s.attachment;
        s.later.post([&s, script, attached] {
            if (attached == s.attachment) (void)s.run_script(script);
        });
        return {};
    }
    return s.run_script(script);
}

result<std::string> webview2_view::url() const {
    const state& s = *state_;
    // Without a view this is the last address known, which is empty if no page was ever seen.
    if (!s.core) return s.last_shown;
    return s.source();
}

}  // namespace zuvo::fw::win32
