#pragma once
// A GtkWindow holding one WebKitWebView. Every signal is connected in `connect_signals`, each to a
// named callback; the window object outlives its widgets only until the application drops it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>
#include <string>

#include "framework/gtk/connection_warmup.h"
#include "framework/gtk/content_dialogs.h"
#include "framework/gtk/deferred_move.h"
#include "framework/gtk/downloads.h"
#include "framework/gtk/followed_navigations.h"
#include "framework/gtk/geometry_answers.h"
#include "framework/gtk/in_window_notice.h"
#include "framework/gtk/move_drag.h"
#include "framework/gtk/navigation_requests.h"
#include "framework/gtk/start_up_heap.h"
#include "framework/gtk/web_process_recovery.h"
#include "framework/platform.h"

namespace zuvo::fw::gtk {

class gtk_window : public window, public web_view {
public:
    gtk_window(window_options options, window_host& host, WebKitWebContext* context);
    ~gtk_window() override;
    gtk_window(const gtk_window&) = delete;
    gtk_window& operator=(const gtk_window&) = delete;

    // window
    const std::string& label() const override { return options_.label; }
    web_view& view() override { return *this; }
    result<void> show() override;
    result<void> hide() override;
    result<void> set_focus() override;
    result<void> set_focus_for_launch(const std::string& activation_token) override;
    result<void> minimize() override;
    result<void> unminimize() override;
    result<void> maximize() override;
    result<void> unmaximize() override;
    result<void> toggle_maximize() override;
    result<void> set_fullscreen(bool on) override;
    result<void> set_decorations(bool on) override;
    result<void> close() override;
    result<void> start_dragging() override;
    result<bool> is_minimized() const override;
    result<bool> is_maximized() const override;
    result<bool> is_fullscreen() const override;
    result<bool> is_decorated() const override;
    result<bool> is_visible() const override;
    result<physical_size> inner_size() const override;
    result<void> set_inner_size(physical_size size) override;
    result<physical_position> outer_position() const override;
    result<void> set_outer_position(physical_position position) override;
    result<double> scale_factor() const override;
    result<std::vector<monitor>> available_monitors() const override;

    // web_view
    result<void> navigate(const std::string& url) override;
    result<void> evaluate_script(const std::string& script) override;
    result<std::string> url() const override;

    // Applies the creation options, connects the signals and loads the first page; with
    // `warm_origin`, the engine first opens its connection to that origin (connection_warmup.h).
    result<void> open(const std::string& icon_png, const std::string& warm_origin = {});

private:
    void connect_signals();
    bool serves(const char* url) const;
    result<void> alive() const;
    // Whether the window shows what the program asked of the window manager; then (or when it
    // gave up waiting) the geometry it shows is the last known one.
    bool request_answered() const;
    void take_current_geometry();
    void end_waiting();

    static gboolean on_delete_cb(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy_cb(GtkWidget*, gpointer self);
    static gboolean on_configure_cb(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean on_configured_cb(gpointer self);
    void settle_configure_now();
    static gboolean on_window_state_cb(GtkWidget*, GdkEventWindowState*, gpointer self);
    static gboolean on_button_cb(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_focus_in_cb(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_focus_out_cb(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_decide_policy_cb(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
    static gboolean on_load_failed_cb(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
    static gboolean on_load_failed_tls_cb(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags,
                                          gpointer self);
    // Shows the page the window's hook names in place of a failed load of `uri`; false when it
    // names none and the engine's own behaviour stays.
    bool replace_failed_load(const char* uri, load_failure kind);
    static gboolean on_replacement_cb(gpointer self);
    static GtkWidget* on_create_cb(WebKitWebView*, WebKitNavigationAction*, gpointer self);
    static gboolean on_user_press_cb(GtkWidget*, GdkEvent* event, gpointer self);
    static void on_load_changed_cb(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static void on_resource_load_started_cb(WebKitWebView* view, WebKitWebResource* resource,
                                            WebKitURIRequest* request, gpointer self);
    static void on_main_resource_redirected_cb(WebKitWebResource*, WebKitURIRequest* request, WebKitURIResponse*,
                                               gpointer self);
    static gboolean on_command_cb(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer self);

    window_options options_;
    // The user's presses of keys, mouse buttons and touch points on the view so far.
    std::uint64_t input_serial_ = 0;
    window_host& host_;
    WebKitWebContext* context_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    physical_position last_position_{INT32_MIN, INT32_MIN};
    physical_size last_size_;
    // Where the program last placed the window: all it knows of the position where positions
    // are not observable.
    physical_position asked_position_{0, 0};
    std::optional<physical_position> seen_position_;
    // While it waits, configure events are the window manager's answers to the program's own
    // requests and raise no moved or resized event.
    geometry_answers answers_{[this] { end_waiting(); }};
    deferred_move move_;
    move_drag move_drag_;
    navigation_requests navigation_;
    guint configure_pause_ = 0;
    // The page shown in place of the failed load of `replaced_`, once the engine's signal is over.
    std::string replaced_;
    std::string replacement_;
    guint replacement_source_ = 0;
    bool destroyed_ = false;
    web_process_recovery recovery_;
    connection_warmup warmup_;
    followed_navigations followed_;
    start_up_heap start_up_heap_;
    in_window_notice notice_;
    content_dialogs dialogs_;
    downloads downloads_;
};

}  // namespace zuvo::fw::gtk
