#include "framework/gtk/web_process_recovery.h"

namespace zuvo::fw::gtk {

// The start-up page reads this fragment: it shows its notice and does not probe until asked.
constexpr const char* offline_notice_fragment = "#offline";

web_process_recovery::~web_process_recovery() {
    g_clear_handle_id(&reload_source_, g_source_remove);
    if (view_) g_signal_handlers_disconnect_by_data(view_, this);
    g_clear_object(&view_);
}

void web_process_recovery::watch(WebKitWebView* view, std::string start_page) {
    view_ = WEBKIT_WEB_VIEW(g_object_ref(view));
    start_page_ = std::move(start_page);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated_cb), this);
    g_signal_connect(view_, "destroy", G_CALLBACK(on_view_destroy_cb), this);
}

void web_process_recovery::on_view_destroy_cb(GtkWidget*, gpointer self) {
    auto* r = static_cast<web_process_recovery*>(self);
    r->view_destroyed_ = true;
    g_clear_handle_id(&r->reload_source_, g_source_remove);
}

void web_process_recovery::on_terminated_cb(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                            gpointer self) {
    auto* r = static_cast<web_process_recovery*>(self);
    // The program ended it itself, or the window is going: nothing to bring back.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || r->view_destroyed_) return;
    const char* shown = webkit_web_view_get_uri(view);
    const bool showed_a_page = shown != nullptr && *shown != '\0';
    if (r->limit_.reload_allowed(crash_loop_limit::clock::now())) {
        // The page shown comes back in its own history entry, so Back leads where it did before.
        r->reload_current_ = showed_a_page;
        r->reload_uri_ = showed_a_page ? shown : r->start_page_;
    } else {
        r->reload_current_ = false;
        r->reload_uri_ = r->start_page_ + offline_notice_fragment;
    }
    // Loaded from the main loop, not from inside the view's own signal.
    if (!r->reload_source_) r->reload_source_ = g_idle_add(on_reload_cb, r);
}

gboolean web_process_recovery::on_reload_cb(gpointer self) {
    auto* r = static_cast<web_process_recovery*>(self);
    r->reload_source_ = 0;  // this source ends when the callback returns
    if (r->reload_current_)
        webkit_web_view_reload(r->view_);
    else
        webkit_web_view_load_uri(r->view_, r->reload_uri_.c_str());
    return G_SOURCE_REMOVE;
}

}  // namespace zuvo::fw::gtk
