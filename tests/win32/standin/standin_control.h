#pragma once
// The stand-in engine's test-driving API: functions of the stand-in WebView2Loader.dll. A test
// program links the DLL's import library; the window backend loads the same DLL by its path, so
// both reach one engine. Everything here is called on the UI thread (the thread that created the
// environment). The raise_* functions run the whole documented sequence of events, pumping the
// thread's queue (the window's own messages too) until it is idle, and report what the program's
// handlers did. Read-back functions report everything since the last reset().
//
// Out of process, with ZUVO_STANDIN_CONTROL=<file> set, the DLL serves the same calls as JSON
// lines on a loopback port that it writes into <file> (see standin_client.py).
#include <windows.h>

#include <string>
#include <vector>

#include "framework/win32/webview2_sdk.h"

#ifdef STANDIN_BUILDING
#define STANDIN_API __declspec(dllexport)
#else
#define STANDIN_API __declspec(dllimport)
#endif

namespace standin {

// --- Before the program starts ------------------------------------------------------------------
// false: GetAvailableCoreWebView2BrowserVersionString and environment creation fail with
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), as with no runtime installed.
STANDIN_API void set_runtime_installed(bool installed);
// A navigation to a URL starting with `url_prefix` that no WebResourceRequested handler answers
// completes with IsSuccess FALSE and `status`.
STANDIN_API void set_unreachable(const std::string& url_prefix, COREWEBVIEW2_WEB_ERROR_STATUS status);
// A navigation to exactly `from_url` that no WebResourceRequested handler answers is redirected by
// the server to `to_url`: NavigationStarting again, IsRedirected TRUE, the same NavigationId.
STANDIN_API void set_redirect(const std::string& from_url, const std::string& to_url);
// CreateCoreWebView2EnvironmentWithOptions fails with `code` while the runtime still reports its
// version: returned from the call, or (`in_handler`) the call succeeds and its completion handler
// gets `code` and no environment, as the engine may do.
STANDIN_API void set_environment_failure(HRESULT code, bool in_handler);
// CreateCoreWebView2Controller's completion handler gets `code` and no controller.
STANDIN_API void set_controller_failure(HRESULT code);
// Forgets every record and the settings above. Objects the program holds stay as they are.
STANDIN_API void reset();

// --- Running the queue ----------------------------------------------------------------------------
// Runs posted events and the thread's messages until none is left. A WM_QUIT seen is posted again
// for the program's own loop, and ends the pump.
STANDIN_API void pump();

// --- Raising what a page or the engine would do -----------------------------------------------------
struct navigation_outcome {
    bool cancelled = false;  // a NavigationStarting handler set Cancel
    bool completed = false;  // NavigationCompleted was raised
    bool success = false;    // its IsSuccess
    COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
};
// A navigation the page starts (a link, a script, a form) in the main frame (frame_id 0) or in a
// frame made by create_frame.
STANDIN_API navigation_outcome raise_navigation(const std::string& url, int frame_id = 0, bool user_initiated = false);
// A new iframe in the main frame's document (parent 0) or in a frame's: FrameCreated on the core
// or on the parent's ICoreWebView2Frame7. Its id, or 0 when there is no web view.
STANDIN_API int create_frame(const std::string& name, int parent_frame_id = 0);
// The iframe and those inside it are removed: Destroyed is raised, IsDestroyed turns TRUE.
STANDIN_API void destroy_frame(int frame_id);

struct new_window_outcome {
    bool raised = false;          // NewWindowRequested was raised and its handlers (and deferral) are done
    bool handled = false;         // Handled was set TRUE
    bool new_window_set = false;  // NewWindow was given a web view, which then navigated to the URL
};
// window.open or a target="_blank" link of the top document.
STANDIN_API new_window_outcome raise_new_window(const std::string& url, bool user_initiated);

// chrome.webview.postMessage(value) of the document at `document_url`, `json` being the value as
// JSON: WebMessageReceived on the core (frame 0) or on the frame's ICoreWebView2Frame2. Dropped
// while IsWebMessageEnabled is FALSE, as the engine does. Whether it was delivered.
STANDIN_API bool post_web_message(const std::string& document_url, const std::string& json, int frame_id = 0);

// ProcessFailed. BROWSER_PROCESS_EXITED also closes the web view: its calls fail from then on.
STANDIN_API void raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);

struct script_dialog_outcome {
    bool raised = false;    // FALSE: AreDefaultScriptDialogsEnabled is TRUE, the engine's own dialog would show
    bool accepted = false;  // Accept() was called
    std::string result_text;
};
STANDIN_API script_dialog_outcome raise_script_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const std::string& page_url,
                                                      const std::string& message);

struct download_outcome {
    bool raised = false;
    bool cancelled = false;
    bool handled = false;
};
// A download that the page at `page_url` starts: DownloadStarting, whose arguments carry the
// download's URI only (the page is the current document).
STANDIN_API download_outcome raise_download(const std::string& page_url, const std::string& download_url);

// The state the handlers left (COREWEBVIEW2_PERMISSION_STATE_DEFAULT when none set one).
STANDIN_API COREWEBVIEW2_PERMISSION_STATE raise_permission(const std::string& page_url, COREWEBVIEW2_PERMISSION_KIND kind,
                                                           bool user_initiated);

// The document's title changes: DocumentTitleChanged, and get_DocumentTitle reads it.
STANDIN_API void set_document_title(const std::string& title);

struct served_response {
    bool answered = false;  // a WebResourceRequested handler set a response
    int status = 0;
    std::string reason;
    std::string headers;       // as given, one "Name: value" per line
    std::string content_type;  // the Content-Type header's value
    std::string body;
};
// A sub-resource the document at frame `frame_id` asks for (an image, a script): WebResourceRequested
// when a filter matches. What the handlers answered.
STANDIN_API served_response fetch(const std::string& url, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, int frame_id = 0);

// --- Reading back what the program did ------------------------------------------------------------------
struct asked_navigation {
    std::string url;
    bool reload = false;  // Reload(): url is the page reloaded
};
STANDIN_API std::vector<asked_navigation> navigations_asked();

struct document_script {
    std::string id;
    std::string script;
    bool removed = false;
};
STANDIN_API std::vector<document_script> document_scripts();

// A registered document script "run" in a new document: the main frame's (frame 0) or a frame's.
struct script_run {
    std::string script_id;
    std::string document_url;
    int frame_id = 0;
};
STANDIN_API std::vector<script_run> document_script_runs();

struct executed_script {
    std::string script;
    std::string document_url;
    int frame_id = 0;
};
STANDIN_API std::vector<executed_script> executed_scripts();

struct posted_message {
    std::string text;
    bool json = false;  // PostWebMessageAsJson (else AsString)
    std::string document_url;
    int frame_id = 0;
    bool delivered = false;  // IsWebMessageEnabled was TRUE
};
STANDIN_API std::vector<posted_message> posted_messages();

struct settings_state {
    bool script_enabled = true;
    bool web_message_enabled = true;
    bool default_script_dialogs_enabled = true;
    bool status_bar_enabled = true;
    bool dev_tools_enabled = true;
    bool default_context_menus_enabled = true;
    bool zoom_control_enabled = true;
    bool built_in_error_page_enabled = true;
    bool host_objects_allowed = true;
};
// Of the latest web view (after a browser process failure, the one made anew).
STANDIN_API settings_state settings();
STANDIN_API std::string user_agent();

struct resource_filter {
    std::string uri;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL;
};
STANDIN_API std::vector<resource_filter> resource_filters();

// What WebResourceRequested answered for the last request of `url`.
STANDIN_API served_response served(const std::string& url);

STANDIN_API RECT controller_bounds();
STANDIN_API bool controller_visible();
STANDIN_API double controller_zoom_factor();
STANDIN_API int parent_position_notifications();  // NotifyParentWindowPositionChanged calls
// The HWND given to the latest CreateCoreWebView2Controller.
STANDIN_API HWND parent_window();
STANDIN_API bool closed();  // the latest controller was closed (Close, its last release, or the browser process)
STANDIN_API std::string current_source();
STANDIN_API int environments_created();
STANDIN_API int controllers_created();
// The stand-in's COM objects alive now, and the event handlers it holds.
STANDIN_API long live_objects();
STANDIN_API int held_handlers();

}  // namespace standin
