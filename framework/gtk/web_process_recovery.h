#pragma once
// Brings a web view back when its web process ends (a crash, the kernel's OOM killer): the page
// it showed is loaded again, unless the process keeps ending, in which case the start-up page
// shows its offline notice and waits for the user's Try again.
#include <webkit2/webkit2.h>

#include <string>

#include "framework/crash_loop_limit.h"

namespace zuvo::fw::gtk {

class web_process_recovery {
public:
    web_process_recovery() = default;
    ~web_process_recovery();
    web_process_recovery(const web_process_recovery&) = delete;
    web_process_recovery& operator=(const web_process_recovery&) = delete;

    // Watches `view`, which it keeps a reference to; `start_page` is the page shown when the
    // limit is reached.
    void watch(WebKitWebView* view, std::string start_page);

private:
    static void on_terminated_cb(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean on_reload_cb(gpointer self);
    static void on_view_destroy_cb(GtkWidget*, gpointer self);

    WebKitWebView* view_ = nullptr;
    std::string start_page_;
    // Whether the reload is of the current history entry (what the page showed) rather than a new load.
    bool reload_current_ = false;
    std::string reload_uri_;
    crash_loop_limit limit_;
    guint reload_source_ = 0;
    bool view_destroyed_ = false;  // the window is closing: nothing is loaded any more
};

}  // namespace zuvo::fw::gtk
