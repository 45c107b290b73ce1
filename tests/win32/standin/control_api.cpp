// The test-driving API (standin_control.h): raising runs on the latest web view and pumps until
// the queue is idle; reading back copies the records.
#include "tests/win32/standin/event_args.h"
#include "tests/win32/standin/webview.h"

namespace standin {

namespace {
webview* live() {
    webview* view = the_engine().live_view;
    return view && !view->is_closed() ? view : nullptr;
}
}  // namespace

void set_runtime_installed(bool installed) { the_engine().runtime_installed = installed; }

void set_unreachable(const std::string& url_prefix, COREWEBVIEW2_WEB_ERROR_STATUS status) {
    the_engine().unreachable.emplace_back(url_prefix, status);
}

void set_environment_failure(HRESULT code, bool in_handler) { the_engine().environment_failure.emplace(code, in_handler); }

void set_redirect(const std::string& from_url, const std::string& to_url) { the_engine().redirects[from_url] = to_url; }

void set_controller_failure(HRESULT code) { the_engine().controller_failure = code; }

void reset() { the_engine().clear_records(); }

void pump() {
    the_engine().queue.attach_to_this_thread();
    the_engine().queue.pump();
}

navigation_outcome raise_navigation(const std::string& url, int frame_id, bool user_initiated) {
    auto outcome = std::make_shared<navigation_outcome>();
    if (webview* view = live()) view->begin_navigation(url, frame_id, user_initiated, false, outcome);
    pump();
    return *outcome;
}

int create_frame(const std::string& name, int parent_frame_id) {
    webview* view = live();
    const int id = view ? view->add_frame(name, parent_frame_id) : 0;
    pump();
    return id;
}

void destroy_frame(int frame_id) {
    if (webview* view = live()) view->remove_frame(frame_id);
    pump();
}

new_window_outcome raise_new_window(const std::string& url, bool user_initiated) {
    auto outcome = std::make_shared<new_window_outcome>();
    if (webview* view = live()) view->raise_new_window(url, user_initiated, outcome);
    pump();
    return *outcome;
}

bool post_web_message(const std::string& document_url, const std::string& json, int frame_id) {
    webview* view = live();
    const bool delivered = view && view->raise_web_message(document_url, json, frame_id);
    pump();
    return delivered;
}

void raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    if (webview* view = live()) view->raise_process_failed(kind);
    pump();
}

script_dialog_outcome raise_script_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const std::string& page_url,
                                          const std::string& message) {
    auto outcome = std::make_shared<script_dialog_outcome>();
    if (webview* view = live()) view->raise_script_dialog(kind, page_url, message, outcome);
    pump();
    return *outcome;
}

download_outcome raise_download(const std::string& page_url, const std::string& download_url) {
    auto outcome = std::make_shared<download_outcome>();
    if (webview* view = live()) view->raise_download(page_url, download_url, outcome);
    pump();
    return *outcome;
}

COREWEBVIEW2_PERMISSION_STATE raise_permission(const std::string& page_url, COREWEBVIEW2_PERMISSION_KIND kind,
                                               bool user_initiated) {
    auto outcome = std::make_shared<COREWEBVIEW2_PERMISSION_STATE>(COREWEBVIEW2_PERMISSION_STATE_DEFAULT);
    if (webview* view = live()) view->raise_permission(page_url, kind, user_initiated, outcome);
    pump();
    return *outcome;
}

void set_document_title(const std::string& title) {
    if (webview* view = live()) view->set_title(title);
    pump();
}

served_response fetch(const std::string& url, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, int frame_id) {
    auto outcome = std::make_shared<served_response>();
    if (webview* view = live()) view->fetch(url, context, frame_id, outcome);
    pump();
    return *outcome;
}

std::vector<asked_navigation> navigations_asked() { return the_engine().navigations; }
std::vector<document_script> document_scripts() { return the_engine().scripts; }
std::vector<script_run> document_script_runs() { return the_engine().script_runs; }
std::vector<executed_script> executed_scripts() { return the_engine().executed; }
std::vector<posted_message> posted_messages() { return the_engine().messages; }
settings_state settings() { return the_engine().latest->settings; }
std::string user_agent() { return the_engine().latest->user_agent; }
std::vector<resource_filter> resource_filters() { return the_engine().latest->filters; }

served_response served(const std::string& url) {
    const auto& all = the_engine().served;
    const auto found = all.find(url);
    return found == all.end() ? served_response{} : found->second;
}

RECT controller_bounds() { return the_engine().latest->bounds; }
bool controller_visible() { return the_engine().latest->visible; }
double controller_zoom_factor() { return the_engine().latest->zoom_factor; }
int parent_position_notifications() { return the_engine().latest->position_notifications; }
HWND parent_window() { return the_engine().latest->parent; }
bool closed() { return the_engine().latest->closed; }
std::string current_source() { return the_engine().latest->source; }
int environments_created() { return the_engine().environments; }
int controllers_created() { return the_engine().controllers; }
long live_objects() { return live_object_count().load(); }
int held_handlers() { return held_handler_count().load(); }

}  // namespace standin
