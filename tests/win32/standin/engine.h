#pragma once
// The stand-in engine's shared state: the UI thread's queue, what a test set up before the
// program runs, and the records the read-back functions return. One per process (the DLL's).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/win32/standin/dispatcher.h"
#include "tests/win32/standin/standin_control.h"

namespace standin {

class webview;

// What a web view and its controller were told, kept after the objects are gone.
struct view_record {
    settings_state settings;
    std::string user_agent;
    std::vector<resource_filter> filters;
    RECT bounds{};
    bool visible = true;
    double zoom_factor = 1.0;
    int position_notifications = 0;
    HWND parent = nullptr;
    bool closed = false;
    std::string source = "about:blank";
};

struct engine {
    dispatcher queue;
    bool runtime_installed = true;
    std::vector<std::pair<std::string, COREWEBVIEW2_WEB_ERROR_STATUS>> unreachable;
    std::optional<std::pair<HRESULT, bool>> environment_failure;  // the code, and whether the handler gets it
    std::optional<HRESULT> controller_failure;
    std::map<std::string, std::string> redirects;  // from URL -> target

    std::vector<asked_navigation> navigations;
    std::vector<document_script> scripts;
    std::vector<script_run> script_runs;
    std::vector<executed_script> executed;
    std::vector<posted_message> messages;
    std::map<std::string, served_response> served;
    int environments = 0;
    int controllers = 0;
    std::shared_ptr<view_record> latest = std::make_shared<view_record>();
    // The latest web view while it is alive: where raised events go.
    webview* live_view = nullptr;

    int next_frame_id = 1;
    int next_script_id = 1;
    UINT64 next_navigation_id = 1;

    // Calls come from the UI thread only, as the engine requires.
    HRESULT check_thread() const { return queue.on_ui_thread() ? S_OK : RPC_E_WRONG_THREAD; }
    std::optional<COREWEBVIEW2_WEB_ERROR_STATUS> unreachable_status(const std::string& url) const;
    std::optional<std::string> redirect_target(const std::string& url) const;
    void clear_records();
};

engine& the_engine();

// The version the stand-in reports as its runtime's.
inline constexpr char browser_version[] = "131.0.2903.70";

}  // namespace standin
