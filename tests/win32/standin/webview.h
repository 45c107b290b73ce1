#pragma once
// The stand-in's web view: the core (ICoreWebView2 to ICoreWebView2_4), its settings, its frames
// and its controller. What a page would do comes in through the raise_* members (from the
// test-driving API); each posts its events to the queue and fills in an outcome once the
// program's handlers, and any deferral they took, are done.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/win32/standin/com_object.h"
#include "tests/win32/standin/engine.h"
#include "tests/win32/standin/event_handlers.h"
#include "tests/win32/standin/stubs.h"

namespace standin {

class webview;

// Answered by the stand-in's core alone: how put_NewWindow knows a web view of its own.
extern const IID IID_standin_webview;

class settings_object final : public com_object<stubs::ICoreWebView2Settings2_stub> {
public:
    explicit settings_object(std::shared_ptr<view_record> record);
    HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* out) override;
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override;

private:
    HRESULT get(bool settings_state::*member, BOOL* out) const;
    HRESULT put(bool settings_state::*member, BOOL value);
    std::shared_ptr<view_record> record_;
};

class frame final : public com_object<stubs::ICoreWebView2Frame7_stub> {
public:
    frame(webview* view, int id, int parent_id, std::string name);
    HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* out) override;
    HRESULT STDMETHODCALLTYPE add_Destroyed(ICoreWebView2FrameDestroyedEventHandler* handler, EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_Destroyed(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2FrameNavigationStartingEventHandler* handler,
                                                     EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2FrameNavigationCompletedEventHandler* handler,
                                                      EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler,
                                                     EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override;
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
    HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameChildFrameCreatedEventHandler* handler,
                                               EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) override;

    // The engine's side.
    void destroy();  // raises Destroyed once, then lets go of every handler
    HRESULT usable() const;

    webview* view;
    const int id;
    const int parent_id;
    const std::string name;
    std::string url = "about:blank";
    bool destroyed = false;
    event_handlers<ICoreWebView2FrameDestroyedEventHandler> destroyed_handlers;
    event_handlers<ICoreWebView2FrameNavigationStartingEventHandler> navigation_starting;
    event_handlers<ICoreWebView2FrameNavigationCompletedEventHandler> navigation_completed;
    event_handlers<ICoreWebView2FrameWebMessageReceivedEventHandler> web_message_received;
    event_handlers<ICoreWebView2FrameChildFrameCreatedEventHandler> frame_created;
};

class webview final : public com_object<stubs::ICoreWebView2_4_stub> {
public:
    explicit webview(std::shared_ptr<view_record> record);
    ~webview() override;

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override;
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override;
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
    HRESULT STDMETHODCALLTYPE Reload() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override;
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
    HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(const LPCWSTR uri,
                                                               const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
    HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* out) override;

#define STANDIN_EVENT(Name, Handler)                                                                     \
    HRESULT STDMETHODCALLTYPE add_##Name(Handler* handler, EventRegistrationToken* token) override;      \
    HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) override;
    STANDIN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
    STANDIN_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
    STANDIN_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
    STANDIN_EVENT(SourceChanged, ICoreWebView2SourceChangedEventHandler)
    STANDIN_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler)
    STANDIN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
    STANDIN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
    STANDIN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
    STANDIN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
    STANDIN_EVENT(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler)
    STANDIN_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
    STANDIN_EVENT(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler)
    STANDIN_EVENT(FrameCreated, ICoreWebView2FrameCreatedEventHandler)
    STANDIN_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler)
#undef STANDIN_EVENT

    // The engine's side.
    void close();  // Close or the browser process gone: handlers released, calls fail from now on
    bool is_closed() const { return record->closed; }
    HRESULT usable() const;
    const std::shared_ptr<view_record> record;

    void begin_navigation(std::string url, int frame_id, bool user_initiated, bool reload,
                          std::shared_ptr<navigation_outcome> outcome);
    int add_frame(const std::string& name, int parent_id);
    void remove_frame(int id);
    bool raise_web_message(const std::string& document_url, const std::string& json, int frame_id);
    void raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
    void raise_new_window(const std::string& url, bool user_initiated, std::shared_ptr<new_window_outcome> outcome);
    void raise_script_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const std::string& url, const std::string& message,
                             std::shared_ptr<script_dialog_outcome> outcome);
    void raise_download(const std::string& page_url, const std::string& download_url,
                        std::shared_ptr<download_outcome> outcome);
    void raise_permission(const std::string& url, COREWEBVIEW2_PERMISSION_KIND kind, bool user_initiated,
                          std::shared_ptr<COREWEBVIEW2_PERMISSION_STATE> outcome);
    void set_title(const std::string& title);
    void fetch(const std::string& url, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, int frame_id,
               std::shared_ptr<served_response> outcome);
    com_ptr<frame> find_frame(int id) const;
    void record_script_runs(const std::string& document_url, int frame_id);

private:
    struct navigation;
    void navigation_starting_step(std::shared_ptr<navigation> step);
    void navigation_request_step(std::shared_ptr<navigation> step);
    void navigation_commit_step(std::shared_ptr<navigation> step, bool error_page);
    void navigation_completed_step(std::shared_ptr<navigation> step, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
    void destroy_all_frames();
    // Scripts asked for while a main-frame navigation is under way run in its new document, once
    // it is there; in the current one when the navigation does not get that far.
    void run_script(const std::string& script, const com_ptr<ICoreWebView2ExecuteScriptCompletedHandler>& completion);
    void run_held_scripts(navigation& step);
    // Raises WebResourceRequested when a filter matches; `then` gets the response served (none
    // when no filter matched or no handler answered).
    void request_resource(const std::string& url, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                          std::function<void(const served_response&)> then);

    event_handlers<ICoreWebView2NavigationStartingEventHandler> navigation_starting_;
    event_handlers<ICoreWebView2NavigationStartingEventHandler> frame_navigation_starting_;
    event_handlers<ICoreWebView2NavigationCompletedEventHandler> navigation_completed_;
    event_handlers<ICoreWebView2SourceChangedEventHandler> source_changed_;
    event_handlers<ICoreWebView2ContentLoadingEventHandler> content_loading_;
    event_handlers<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested_;
    event_handlers<ICoreWebView2WebMessageReceivedEventHandler> web_message_received_;
    event_handlers<ICoreWebView2ProcessFailedEventHandler> process_failed_;
    event_handlers<ICoreWebView2WebResourceRequestedEventHandler> web_resource_requested_;
    event_handlers<ICoreWebView2ScriptDialogOpeningEventHandler> script_dialog_opening_;
    event_handlers<ICoreWebView2PermissionRequestedEventHandler> permission_requested_;
    event_handlers<ICoreWebView2DocumentTitleChangedEventHandler> document_title_changed_;
    event_handlers<ICoreWebView2FrameCreatedEventHandler> frame_created_;
    event_handlers<ICoreWebView2DownloadStartingEventHandler> download_starting_;

    com_ptr<settings_object> settings_;
    std::map<int, com_ptr<frame>> frames_;
    std::vector<std::pair<std::string, std::string>> scripts_;  // id, script
    std::shared_ptr<navigation> main_navigation_;               // the main frame's, until it completes
    std::shared_ptr<navigation> judged_;                        // the main frame's, while NavigationStarting runs
    std::string title_;
};

class controller final : public com_object<stubs::ICoreWebView2Controller_stub> {
public:
    controller(std::shared_ptr<view_record> record, com_ptr<webview> view);
    ~controller() override;  // releasing the last reference closes it
    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* out) override;
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
    HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* out) override;
    HRESULT STDMETHODCALLTYPE put_ZoomFactor(double value) override;
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* out) override;
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override;

private:
    HRESULT usable() const;
    std::shared_ptr<view_record> record_;
    com_ptr<webview> view_;
};

}  // namespace standin
