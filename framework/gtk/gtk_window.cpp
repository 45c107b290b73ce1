#include "framework/gtk/gtk_window.h"

#include "framework/gtk/command_channel.h"
#include "framework/gtk/geometry_answers.h"
#include "framework/gtk/launch_focus.h"
#include "framework/gtk/load_failure_kind.h"
#include "framework/gtk/policy_decisions.h"
#include "framework/gtk/deferred_move.h"
#include "framework/gtk/frame_geometry.h"
#include "framework/gtk/session_end.h"
#include "framework/gtk/state_requests.h"
#include "framework/gtk/toolkit_compat.h"
#include "framework/local_assets.h"
#include "support/text/utf8.h"

#include <jsc/jsc.h>

#include <cmath>
#include <optional>

namespace zuvo::fw::gtk {

namespace {

result<void> gone() { return fail("the window has been closed"); }

int scale_of(GtkWidget* widget) { return widget ? gtk_widget_get_scale_factor(widget) : 1; }

}  // namespace

gtk_window::gtk_window(window_options options, window_host& host, WebKitWebContext* context)
    : options_(std::move(options)), host_(host), context_(context) {}

gtk_window::~gtk_window() {
    move_.cancel();
    g_clear_handle_id(&configure_pause_, g_source_remove);
    g_clear_handle_id(&replacement_source_, g_source_remove);
    if (content_) g_signal_handlers_disconnect_by_data(content_, this);
    g_clear_object(&content_);
    if (!destroyed_ && window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        if (view_) g_signal_handlers_disconnect_by_data(view_, this);
        gtk_widget_destroy(window_);
    }
}

result<void> gtk_window::open(const std::string& icon_png, const std::string& warm_origin) {
    content_ = webkit_user_content_manager_new();
    if (!install_command_channel(content_)) return fail("cannot register the command channel");
    if (!dialogs_.install(content_)) return fail("cannot register the dialog announcements");
    if (!followed_.install(content_)) return fail("cannot register the followed-navigation reports");
    for (const auto& source : top_frame_scripts(options_)) {
        g_autoptr(WebKitUserScript) script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content_, script);
    }

    g_autoptr(WebKitSettings) settings = webkit_settings_new();
    webkit_settings_set_user_agent(settings, options_.user_agent.c_str());
    // As a browser blocks pop-ups: window.open reaches the new-window hook only from a user's
    // gesture, and the hook checks the gesture once more.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_,
                                         "settings", settings, nullptr));
    if (!view_) return fail("cannot create the web view");
    navigation_.attach(view_);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), options_.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<int>(std::lround(options_.inner_size.width)),
                                static_cast<int>(std::lround(options_.inner_size.height)));
    if (options_.min_inner_size.width > 0 || options_.min_inner_size.height > 0) {
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(std::lround(options_.min_inner_size.width));
        hints.min_height = static_cast<int>(std::lround(options_.min_inner_size.height));
        gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_container_add(GTK_CONTAINER(window_), notice_.wrap(GTK_WIDGET(view_)));
    connect_signals();
    // The engine starts its page process now and works on it while the icon is decoded and the
    // window is mapped.
    warmup_.start(view_, warm_origin);
    webkit_web_view_load_uri(view_, options_.url.c_str());
    // The icon is always a PNG: naming the type spares the loader sniffing it through the
    // desktop's MIME database, which it would otherwise load for this alone.
    g_autoptr(GdkPixbufLoader) loader = icon_png.empty() ? nullptr : gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader) {
        if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon_png.data()), icon_png.size(), nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr)) {
            if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_default_icon(pixbuf);
        }
    }
    gtk_widget_show_all(window_);
    return {};
}

void gtk_window::connect_signals() {
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_cb), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy_cb), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure_cb), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state_cb), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in_cb), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out_cb), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy_cb), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed_cb), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_tls_cb), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create_cb), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed_cb), this);
    g_signal_connect(view_, "resource-load-started", G_CALLBACK(on_resource_load_started_cb), this);
    // Counted before the view hands the press on to the page, so whatever the page asks for
    // because of it comes with the new count.
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_user_press_cb), this);
    g_signal_connect(view_, "key-press-event", G_CALLBACK(on_user_press_cb), this);
    g_signal_connect(view_, "touch-event", G_CALLBACK(on_user_press_cb), this);
    g_signal_connect(window_, "button-press-event", G_CALLBACK(on_button_cb), this);
    g_signal_connect(window_, "button-release-event", G_CALLBACK(on_button_cb), this);
    // The view takes its button events for the page and passes none on to the window.
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_cb), this);
    g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button_cb), this);
    g_signal_connect(view_, "key-press-event", G_CALLBACK(super_as_meta_cb), nullptr);
    g_signal_connect(view_, "key-release-event", G_CALLBACK(super_as_meta_cb), nullptr);
    g_signal_connect(content_, "script-message-with-reply-received::zuvo", G_CALLBACK(on_command_cb), this);
    recovery_.watch(view_, options_.url);
    dialogs_.watch(
        view_, GTK_WINDOW(window_), options_.title, [this](const std::string& url) { return serves(url.c_str()); },
        [this](const std::string& url) { downloads_.expect(url); });
    downloads_.watch(context_, view_, notice_);
}

bool gtk_window::serves(const char* url) const {
    return url && options_.serves_content && options_.serves_content(url);
}

result<void> gtk_window::alive() const {
    if (destroyed_ || !window_) return gone();
    return {};
}

void gtk_window::take_current_geometry() {
    if (auto position = outer_position()) last_position_ = *position;
    if (auto size = inner_size()) last_size_ = *size;
}

bool gtk_window::request_answered() const {
    auto position = [this]() -> std::optional<physical_position> {
        auto now = outer_position();
        return now ? std::optional(*now) : std::nullopt;
    };
    auto size = [this]() -> std::optional<physical_size> {
        auto now = inner_size();
        return now ? std::optional(*now) : std::nullopt;
    };
    return answers_.answered(window_, position, size);
}

void gtk_window::end_waiting() {
    answers_.stop();
    take_current_geometry();
}

// ---- signal callbacks ----

gboolean gtk_window::on_delete_cb(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    w->settle_configure_now();
    w->host_.window_event(*w, window_events::close_requested{});
    return FALSE;  // nothing vetoes a close
}

void gtk_window::on_destroy_cb(GtkWidget*, gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    if (w->destroyed_) return;
    w->destroyed_ = true;
    w->navigation_.detach();
    w->move_.cancel();
    g_clear_handle_id(&w->configure_pause_, g_source_remove);
    g_clear_handle_id(&w->replacement_source_, g_source_remove);
    g_signal_handlers_disconnect_by_data(w->window_, w);
    if (w->view_) g_signal_handlers_disconnect_by_data(w->view_, w);
    w->host_.window_event(*w, window_events::destroyed{});
}

// A window manager changes a window in several steps, each with its configure event (openbox,
// maximising, first shifts the frame by its border, then moves it into the corner), so the
// geometry is read once the configure events have paused for a moment, not at each one: the
// in-between places are no moves of the user's.
constexpr guint configure_settle_ms = 40;

// Nothing is asked of the X server here: a move, or the window's activation, brings a burst of
// these events while the server and the window manager are busiest, and each request would hold
// the UI thread, and with it the page's navigation decisions, until they answer.
gboolean gtk_window::on_configure_cb(GtkWidget*, GdkEventConfigure*, gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    g_clear_handle_id(&w->configure_pause_, g_source_remove);
    w->configure_pause_ = g_timeout_add(configure_settle_ms, on_configured_cb, w);
    return FALSE;
}

// Handles a configure pause that has not come yet, so a close sees every move before it.
void gtk_window::settle_configure_now() {
    if (!configure_pause_) return;
    g_clear_handle_id(&configure_pause_, g_source_remove);
    on_configured_cb(this);
}

gboolean gtk_window::on_configured_cb(gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    w->configure_pause_ = 0;  // this source ends when the callback returns
    // Kept for a display that goes away later: the place the window was last seen at.
    if (auto frame = x11_visible_frame(w->window_)) w->seen_position_ = physical_position{frame->x, frame->y};
    if (w->answers_.waiting()) {
        if (w->request_answered())
            w->end_waiting();
        else
            w->take_current_geometry();
        return G_SOURCE_REMOVE;
    }
    auto position = w->outer_position();
    if (position && *position != w->last_position_ && window_positions_observable(w->window_)) {
        w->last_position_ = *position;
        w->host_.window_event(*w, window_events::moved{*position});
    }
    auto size = w->inner_size();
    if (size && *size != w->last_size_) {
        w->last_size_ = *size;
        w->host_.window_event(*w, window_events::resized{*size});
    }
    return G_SOURCE_REMOVE;
}

gboolean gtk_window::on_window_state_cb(GtkWidget*, GdkEventWindowState*, gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    if (w->answers_.waiting() && w->request_answered()) w->end_waiting();
    return FALSE;
}

gboolean gtk_window::on_button_cb(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    w->move_drag_.button_event(w->window_, event);
    return FALSE;
}

gboolean gtk_window::on_focus_in_cb(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    w->host_.window_event(*w, window_events::focus_changed{true});
    return FALSE;
}

gboolean gtk_window::on_focus_out_cb(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    w->host_.window_event(*w, window_events::focus_changed{false});
    return FALSE;
}

gboolean gtk_window::on_decide_policy_cb(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                         gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (w->warmup_.refuse_own(uri ? uri : "", decision)) return TRUE;
        if (w->navigation_.refuse_page_navigation(uri, webkit_navigation_action_is_user_gesture(action) != FALSE,
                                                  webkit_navigation_action_is_redirect(action) != FALSE)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    if (decide_policy(w->options_, decision, type, w->input_serial_, w->followed_)) return TRUE;
    // A response the window keeps, which the engine would save rather than show.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
        return w->downloads_.take_response(response, w->serves(request ? webkit_uri_request_get_uri(request) : nullptr));
    }
    return FALSE;
}

gboolean gtk_window::on_user_press_cb(GtkWidget*, GdkEvent* event, gpointer self) {
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS || type == GDK_TOUCH_BEGIN)
        ++static_cast<gtk_window*>(self)->input_serial_;
    return FALSE;
}

// Returning TRUE keeps the engine's error page away: for an address the hook refuses, and for a
// failure the window shows a page of its own for.
gboolean gtk_window::on_load_failed_cb(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    if (!load_superseded(error)) w->navigation_.load_failed();
    if (take_over_failed_load(w->options_, uri, error)) return TRUE;
    return w->replace_failed_load(uri, load_failure_of(error));
}

// Comes before "load-failed", which follows only when this returns FALSE.
gboolean gtk_window::on_load_failed_tls_cb(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags,
                                           gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    if (take_over_failed_load(w->options_, uri, nullptr)) return TRUE;
    if (!w->replace_failed_load(uri, load_failure::tls)) return FALSE;
    w->navigation_.load_failed();  // what "load-failed" would have told
    return TRUE;
}

bool gtk_window::replace_failed_load(const char* uri, load_failure kind) {
    if (!uri || !*uri || !options_.on_load_failed) return false;
    auto page = options_.on_load_failed(uri, kind);
    if (!page) return false;
    // Loaded from the main loop: the engine is still ending the failed load inside its signal.
    replaced_ = uri;
    replacement_ = std::move(*page);
    if (!replacement_source_) replacement_source_ = g_idle_add(on_replacement_cb, this);
    return true;
}

gboolean gtk_window::on_replacement_cb(gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    w->replacement_source_ = 0;  // this source ends when the callback returns
    if (w->destroyed_) return G_SOURCE_REMOVE;
    // The replacement takes the history entry of the page still shown when that is a built-in page
    // (the start-up page leaves no entry of its own) or the failed page itself (a reload); after
    // any other page it is a new entry, so Back still leads to that page.
    WebKitBackForwardListItem* shown =
        webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(w->view_));
    const char* shown_uri = shown ? webkit_back_forward_list_item_get_uri(shown) : nullptr;
    const std::string built_in_prefix = std::string(local_asset_scheme) + ":";
    if (shown_uri && (g_str_has_prefix(shown_uri, built_in_prefix.c_str()) || w->replaced_ == shown_uri))
        (void)w->evaluate_script("location.replace(" + text::json_string_literal(w->replacement_) + ")");
    else
        w->navigation_.navigate(w->replacement_);
    return G_SOURCE_REMOVE;
}

// window.open comes here without a new-window policy decision first; a request that had one was
// refused there and never arrives. Either way the hook decides and no web view is made.
GtkWidget* gtk_window::on_create_cb(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    ask_new_window(w->options_, action, w->input_serial_);
    return nullptr;
}

void gtk_window::on_load_changed_cb(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    w->navigation_.load_changed(event, webkit_web_view_get_uri(view), w->options_.url);
    const char* uri = webkit_web_view_get_uri(view);
    if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return;
    if (event == WEBKIT_LOAD_FINISHED) w->start_up_heap_.page_loaded(uri ? uri : "", w->options_.url);
    if (!w->options_.on_page_load) return;
    w->options_.on_page_load(*w, uri ? uri : "",
                             event == WEBKIT_LOAD_STARTED ? page_load_event::started : page_load_event::finished);
}

// The main frame's new load, and each of its redirects, is known here before its host has
// answered: one the window does not keep stops at once, so nothing waits for a slow or silent host.
void gtk_window::on_resource_load_started_cb(WebKitWebView* view, WebKitWebResource* resource,
                                             WebKitURIRequest* request, gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    if (resource != webkit_web_view_get_main_resource(view)) return;
    if (refuse_main_frame_load(w->options_, webkit_uri_request_get_uri(request), w->input_serial_)) {
        webkit_web_view_stop_loading(view);
        return;
    }
    // The resource lives no longer than the view, whose signals end with this window.
    g_signal_connect(resource, "sent-request", G_CALLBACK(on_main_resource_redirected_cb), self);
}

void gtk_window::on_main_resource_redirected_cb(WebKitWebResource*, WebKitURIRequest* request,
                                                WebKitURIResponse* redirected_response, gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    // Also emitted for the first request, which was judged when the load started.
    if (!redirected_response || w->destroyed_ || !w->view_) return;
    if (refuse_main_frame_load(w->options_, webkit_uri_request_get_uri(request), w->input_serial_))
        webkit_web_view_stop_loading(w->view_);
}

gboolean gtk_window::on_command_cb(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer self) {
    auto* w = static_cast<gtk_window*>(self);
    command_call call = read_command_call(message);
    const char* page = webkit_web_view_get_uri(w->view_);
    w->host_.invoke(*w, page ? page : "", call.name, call.args, reply_to_call(message, reply));
    return TRUE;
}

// ---- window operations ----

result<void> gtk_window::show() {
    if (auto a = alive(); !a) return a;
    gtk_widget_show(window_);
    return {};
}
result<void> gtk_window::hide() {
    if (auto a = alive(); !a) return a;
    gtk_widget_hide(window_);
    return {};
}
result<void> gtk_window::set_focus() {
    if (auto a = alive(); !a) return a;
    gtk_window_present_with_time(GTK_WINDOW(window_), gtk_get_current_event_time());
    return {};
}
result<void> gtk_window::set_focus_for_launch(const std::string& activation_token) {
    if (activation_token.empty()) return set_focus();
    if (auto a = alive(); !a) return a;
    present_for_launch(GTK_WINDOW(window_), activation_token);
    return {};
}
result<void> gtk_window::minimize() {
    if (auto a = alive(); !a) return a;
    gtk_window_iconify(GTK_WINDOW(window_));
    return {};
}
result<void> gtk_window::unminimize() {
    if (auto a = alive(); !a) return a;
    gtk_window_deiconify(GTK_WINDOW(window_));
    return {};
}
result<void> gtk_window::maximize() {
    if (auto a = alive(); !a) return a;
    if (!state_request_needed(answers_.asked().maximized, *is_maximized(), true)) return {};
    move_.send();
    send_pending_geometry(window_);
    gtk_window_maximize(GTK_WINDOW(window_));
    answers_.asked().maximized = true;
    answers_.await();
    return {};
}
result<void> gtk_window::unmaximize() {
    if (auto a = alive(); !a) return a;
    if (!state_request_needed(answers_.asked().maximized, *is_maximized(), false)) return {};
    gtk_window_unmaximize(GTK_WINDOW(window_));
    answers_.asked().maximized = false;
    answers_.await();
    return {};
}
// The page's own request, as a user's on the title bar: its answer is a user's change, recorded
// like one. Only a restore's requests are awaited, and one still awaited ends here.
result<void> gtk_window::toggle_maximize() {
    if (auto a = alive(); !a) return a;
    if (answers_.waiting()) end_waiting();
    if (*is_maximized())
        gtk_window_unmaximize(GTK_WINDOW(window_));
    else
        gtk_window_maximize(GTK_WINDOW(window_));
    return {};
}
result<void> gtk_window::set_fullscreen(bool on) {
    if (auto a = alive(); !a) return a;
    if (!state_request_needed(answers_.asked().fullscreen, *is_fullscreen(), on)) return {};
    move_.send();
    if (on)
        gtk_window_fullscreen(GTK_WINDOW(window_));
    else
        gtk_window_unfullscreen(GTK_WINDOW(window_));
    answers_.asked().fullscreen = on;
    answers_.await();
    return {};
}
result<void> gtk_window::set_decorations(bool on) {
    if (auto a = alive(); !a) return a;
    if ((gtk_window_get_decorated(GTK_WINDOW(window_)) != FALSE) == on) return {};
    gtk_window_set_decorated(GTK_WINDOW(window_), on);
    return {};
}
result<void> gtk_window::close() {
    if (auto a = alive(); !a) return a;
    gtk_window_close(GTK_WINDOW(window_));
    return {};
}
result<void> gtk_window::start_dragging() {
    if (auto a = alive(); !a) return a;
    move_drag_.begin(window_);
    return {};
}

result<bool> gtk_window::is_minimized() const {
    if (auto a = alive(); !a) return a.failure();
    return (current_window_state(window_) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}
result<bool> gtk_window::is_maximized() const {
    if (auto a = alive(); !a) return a.failure();
    return (current_window_state(window_) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}
result<bool> gtk_window::is_fullscreen() const {
    if (auto a = alive(); !a) return a.failure();
    return (current_window_state(window_) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}
result<bool> gtk_window::is_decorated() const {
    if (auto a = alive(); !a) return a.failure();
    return gtk_window_get_decorated(GTK_WINDOW(window_)) != FALSE;
}
result<bool> gtk_window::is_visible() const {
    if (auto a = alive(); !a) return a.failure();
    return gtk_widget_get_visible(window_) != FALSE;
}

result<physical_size> gtk_window::inner_size() const {
    if (auto a = alive(); !a) return a.failure();
    // With the display gone a resize still awaited will never be answered: the size asked for is
    // the user's, not the one the toolkit last had (the built-in size, early in a start).
    if (display_connection_lost() && answers_.asked().size) return *answers_.asked().size;
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
    const int scale = scale_of(window_);
    return physical_size{static_cast<std::uint32_t>(width * scale), static_cast<std::uint32_t>(height * scale)};
}
result<void> gtk_window::set_inner_size(physical_size size) {
    if (auto a = alive(); !a) return a;
    const int scale = scale_of(window_);
    const int width = std::max(1, static_cast<int>(size.width) / scale);
    const int height = std::max(1, static_cast<int>(size.height) / scale);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    // The new size goes out on its own, then a move held back by set_outer_position.
    send_pending_geometry(window_);
    move_.send();
    answers_.asked().size = physical_size{static_cast<std::uint32_t>(width * scale), static_cast<std::uint32_t>(height * scale)};
    answers_.await();
    return {};
}
result<physical_position> gtk_window::outer_position() const {
    if (auto a = alive(); !a) return a.failure();
    if (!window_positions_observable(window_)) return asked_position_;
    // With the display gone nothing can be asked: the last place seen is where the window was.
    if (display_connection_lost() && seen_position_) return *seen_position_;
    if (auto frame = x11_visible_frame(window_)) return physical_position{frame->x, frame->y};
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    const int scale = scale_of(window_);
    return physical_position{x * scale, y * scale};
}
result<void> gtk_window::set_outer_position(physical_position position) {
    if (auto a = alive(); !a) return a;
    const int scale = scale_of(window_);
    move_.hold(window_, position.x / scale, position.y / scale);
    asked_position_ = position;
    answers_.asked().position = physical_position{position.x / scale * scale, position.y / scale * scale};
    answers_.await();
    return {};
}
result<double> gtk_window::scale_factor() const {
    if (auto a = alive(); !a) return a.failure();
    return static_cast<double>(scale_of(window_));
}
result<std::vector<monitor>> gtk_window::available_monitors() const {
    if (auto a = alive(); !a) return a.failure();
    GdkDisplay* display = gtk_widget_get_display(window_);
    std::vector<monitor> monitors;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkMonitor* m = gdk_display_get_monitor(display, i);
        GdkRectangle area{};
        gdk_monitor_get_geometry(m, &area);
        const int scale = gdk_monitor_get_scale_factor(m);
        monitors.push_back({{area.x * scale, area.y * scale},
                            {static_cast<std::uint32_t>(area.width * scale), static_cast<std::uint32_t>(area.height * scale)},
                            static_cast<double>(scale)});
    }
    return monitors;
}

// ---- web view ----

result<void> gtk_window::navigate(const std::string& url) {
    if (auto a = alive(); !a) return a;
    navigation_.navigate(url);
    return {};
}

result<void> gtk_window::evaluate_script(const std::string& script) {
    if (auto a = alive(); !a) return a;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return {};
}
result<std::string> gtk_window::url() const {
    if (auto a = alive(); !a) return a.failure();
    const char* uri = webkit_web_view_get_uri(view_);
    return std::string(uri ? uri : "");
}

}  // namespace zuvo::fw::gtk
