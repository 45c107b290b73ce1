// An iframe of the stand-in's page: its own navigation events and web messages
// (ICoreWebView2Frame2) and its child frames (ICoreWebView2Frame7), until it is destroyed.
#include <nlohmann/json.hpp>

#include "tests/win32/standin/event_args.h"
#include "tests/win32/standin/webview.h"

namespace standin {

// A `parent_id` of 0 means the frame sits directly in the main document.
frame::frame(webview* view, int id, int parent_id, std::string name)
    : com_object({&IID_ICoreWebView2Frame, &IID_ICoreWebView2Frame2, &IID_ICoreWebView2Frame3, &IID_ICoreWebView2Frame4,
                  &IID_ICoreWebView2Frame5, &IID_ICoreWebView2Frame6, &IID_ICoreWebView2Frame7}),
      view(view), id(id), parent_id(parent_id), name(std::move(name)) {}

// The thread is tested first, so a call from the wrong one gets the thread's error before
// `destroyed` and `view` are read.
HRESULT frame::usable() const {
    if (HRESULT thread = the_engine().check_thread(); FAILED(thread)) return thread;
    return destroyed || !view ? HRESULT_FROM_WIN32(ERROR_INVALID_STATE) : S_OK;
}

// The order matters. `destroyed` is set first, so a handler that calls back into the frame is
// refused and a nested destroy returns at once. The Destroyed handlers run before their list is
// cleared, or they would not be called. Clearing the lists releases the references held on the
// handlers, and `view` goes last.
void frame::destroy() {
    if (destroyed) return;
    destroyed = true;
    destroyed_handlers.raise(static_cast<ICoreWebView2Frame*>(this), static_cast<IUnknown*>(nullptr));
    destroyed_handlers.clear();
    navigation_starting.clear();
    navigation_completed.clear();
    web_message_received.clear();
    frame_created.clear();
    view = nullptr;
}

HRESULT frame::get_Name(LPWSTR* out) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    return copy_out(name, out);
}

// Tests the thread but not usable(), which would refuse the call just when the answer is TRUE.
HRESULT frame::IsDestroyed(BOOL* out) {
    if (HRESULT thread = the_engine().check_thread(); FAILED(thread)) return thread;
    return give<BOOL>(destroyed, out);
}

// Makes one add and remove pair, such as add_Destroyed and remove_Destroyed. Adding needs a live
// frame; removing does not, so a client can still give its tokens back after the frame is gone.
#define STANDIN_FRAME_EVENT(Name, Handler, list)                                            \
    HRESULT frame::add_##Name(Handler* handler, EventRegistrationToken* token) {            \
        if (HRESULT state = usable(); FAILED(state)) return state;                          \
        return list.add(handler, token);                                                    \
    }                                                                                       \
    HRESULT frame::remove_##Name(EventRegistrationToken token) { return list.remove(token); }
STANDIN_FRAME_EVENT(Destroyed, ICoreWebView2FrameDestroyedEventHandler, destroyed_handlers)
STANDIN_FRAME_EVENT(NavigationStarting, ICoreWebView2FrameNavigationStartingEventHandler, navigation_starting)
STANDIN_FRAME_EVENT(NavigationCompleted, ICoreWebView2FrameNavigationCompletedEventHandler, navigation_completed)
STANDIN_FRAME_EVENT(WebMessageReceived, ICoreWebView2FrameWebMessageReceivedEventHandler, web_message_received)
STANDIN_FRAME_EVENT(FrameCreated, ICoreWebView2FrameChildFrameCreatedEventHandler, frame_created)
#undef STANDIN_FRAME_EVENT

HRESULT frame::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    if (!script) return E_INVALIDARG;
    // Recorded at once with the frame's present URL, even while the frame is navigating; the main
    // document's ExecuteScript holds scripts back in that case.
    the_engine().executed.push_back({utf8(script), url, id});
    auto completion = com_ptr<ICoreWebView2ExecuteScriptCompletedHandler>::share(handler);
    // A null handler is allowed: the script is still recorded and the posted step does nothing.
    the_engine().queue.post([completion] {
        if (completion) completion->Invoke(S_OK, L"null");
    });
    return S_OK;
}

HRESULT frame::PostWebMessageAsJson(LPCWSTR json) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    const std::string text = utf8(json);
    if (!json || !nlohmann::json::accept(text)) return E_INVALIDARG;
    // The message is recorded even when web messages are switched off; the last value tells a test
    // which it was. The `true` marks JSON, where PostWebMessageAsString stores false.
    the_engine().messages.push_back({text, true, url, id, view->record->settings.web_message_enabled});
    return S_OK;
}

HRESULT frame::PostWebMessageAsString(LPCWSTR text) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    if (!text) return E_INVALIDARG;
    the_engine().messages.push_back({utf8(text), false, url, id, view->record->settings.web_message_enabled});
    return S_OK;
}

}  // namespace standin
