#pragma once
// A top-level window with its one web view. Every call runs on the UI thread; a failed call
// returns an error and changes nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/geometry.h"
#include "framework/web_view.h"
#include "support/result.h"

namespace zuvo::fw {

class window {
public:
    virtual ~window() = default;

    virtual const std::string& label() const = 0;
    virtual web_view& view() = 0;

    virtual result<void> show() = 0;
    virtual result<void> hide() = 0;
    virtual result<void> set_focus() = 0;
    // Focuses the window for a start that a launcher gave `activation_token` (an X11 startup id or
    // a Wayland activation token), which lets the window manager grant it as to a fresh start.
    virtual result<void> set_focus_for_launch(const std::string& activation_token) = 0;
    virtual result<void> minimize() = 0;
    virtual result<void> unminimize() = 0;
    virtual result<void> maximize() = 0;
    virtual result<void> unmaximize() = 0;
    virtual result<void> set_fullscreen(bool on) = 0;
    virtual result<void> set_decorations(bool on) = 0;
    virtual result<void> close() = 0;
    // A system move under the mouse, as if the title bar had been pressed.
    virtual result<void> start_dragging() = 0;

    virtual result<bool> is_minimized() const = 0;
    virtual result<bool> is_maximized() const = 0;
    virtual result<bool> is_fullscreen() const = 0;
    virtual result<bool> is_decorated() const = 0;
    virtual result<bool> is_visible() const = 0;

    virtual result<physical_size> inner_size() const = 0;
    virtual result<void> set_inner_size(physical_size size) = 0;
    virtual result<physical_position> outer_position() const = 0;
    virtual result<void> set_outer_position(physical_position position) = 0;
    virtual result<double> scale_factor() const = 0;
    // The attached monitors, in the order the window system lists them.
    virtual result<std::vector<monitor>> available_monitors() const = 0;

    // Maximises a normal window, restores a maximised one: the page's toggle. A backend may carry
    // it out differently from the program's own maximize() and unmaximize(), whose answers it
    // may await.
    virtual result<void> toggle_maximize() {
        auto maximized = is_maximized();
        if (!maximized) return maximized.failure();
        return *maximized ? unmaximize() : maximize();
    }
};

namespace window_events {
struct moved { physical_position position; };
struct resized { physical_size size; };
struct close_requested {};
struct destroyed {};
struct focus_changed { bool focused = false; };
}  // namespace window_events

using window_event = std::variant<window_events::moved, window_events::resized, window_events::close_requested,
                                  window_events::destroyed, window_events::focus_changed>;

enum class page_load_event { started, finished };

// Why the main frame's load of a page failed, in the terms that decide what the window shows in
// place of the engine's error page. Every backend reads its engine's errors into these.
enum class load_failure {
    unreachable,  // no answer could be had: no route, the connection refused or reset, the name not resolved
    timed_out,    // the host did not answer in time
    tls,          // the TLS handshake failed or the host's certificate was refused
    cancelled,    // another navigation replaced the load, or it was stopped
    policy,       // a policy answer stopped it: the navigation hook, or content the view cannot show
    plugin,       // a plug-in took the load over
    download,     // the response became a download
    other,        // anything else: an address the engine cannot load, a broken answer, a file
};

// What a page asked for with window.open and the like; the program's logic never looks inside.
struct window_features {
    std::string description;
};

// Which document a navigation would replace, as far as the engine tells when it asks. A web
// engine may ask about a frame's navigation without saying so; it then tells the frame later.
enum class navigation_frame { main, sub, unknown };

struct navigation_request {
    std::string url;
    navigation_frame frame = navigation_frame::main;
    // A user's click or key press (or a script run from one) asked for it.
    bool user_gesture = false;
    // How many presses of keys and mouse buttons the window had taken from the user when the
    // request came (0 before the first): requests with the same count came from the same press.
    std::uint64_t input_serial = 0;
};

// allow lets the navigation go on, refuse cancels it. wait_for_frame lets it go on until the engine
// tells which frame it belongs to: the hook is asked again then, with the frame known, before
// anything of it is shown; a main-frame navigation that fails before that is asked about too.
enum class navigation_verdict { allow, refuse, wait_for_frame };

// How a window is made. Sizes are logical pixels, scaled by the display's scale factor.
struct window_options {
    std::string label;
    std::string url;
    std::string title;
    logical_size inner_size{800, 600};
    logical_size min_inner_size{0, 0};
    std::string user_agent;
    // Scripts run in every new top-level document before the page's own, in this order.
    std::vector<std::string> init_scripts;
    // Run after those, each with the backend's host function (framework/host_script.h).
    std::vector<std::string> host_scripts;
    // Asked before every navigation of the window's documents, frames included.
    std::function<navigation_verdict(const navigation_request& request)> on_navigation;
    // Asked when a page requests a new window, with the URL, gesture and press count of the
    // request (its frame is never known); no window is ever created.
    std::function<void(const navigation_request& request, const window_features& features)> on_new_window;
    std::function<void(window& window, const std::string& url, page_load_event event)> on_page_load;
    // Told when the main frame's load of `url` failed (a frame's failure stays the frame's own):
    // the address of a page to show in place of the engine's error page, or nothing for the
    // engine's own behaviour. The window loads that page like one of the program's navigations.
    std::function<std::optional<std::string>(const std::string& url, load_failure kind)> on_load_failed;
    // True for the address of a page, or "scheme://host[:port]/" of a host, whose requests beyond
    // its own page the window serves: script dialogs and printing of the top page, HTTP sign-in
    // challenges, downloads. Unset, it serves none.
    std::function<bool(const std::string& url)> serves_content;
};

}  // namespace zuvo::fw
