#pragma once
// Turns the web engine's policy decisions and main-frame load failures into calls of a window's
// navigation and new-window hooks.
//
// The engine asks about every navigation, frames included, and does not say which frame is
// navigating. What the user followed in the top document is known to be the main frame's at once
// (followed_navigations.h). Otherwise the engine tells later: the main frame's load start and
// redirects, then at the response whether it is the main frame's main resource, and through a
// load failure, which it reports for the main frame alone. A navigation the hook cannot judge
// without the frame goes on until then and is judged before anything of it is shown.
#include <webkit2/webkit2.h>

#include <cstdint>

#include "framework/gtk/followed_navigations.h"
#include "framework/window.h"

namespace zuvo::fw::gtk {

// Answers one "decide-policy" emission; the result is the signal's return value. `input_serial`
// counts the user's presses the window has taken so far.
gboolean decide_policy(const window_options& options, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       std::uint64_t input_serial, followed_navigations& followed);

// The main frame's load of `uri` is starting, or has been redirected there, and its host has not
// answered yet. Asks the navigation hook about it, now that the frame is known; true when the hook
// refused it and the load must stop. A navigation that had to wait for its frame is judged here.
bool refuse_main_frame_load(const window_options& options, const char* uri, std::uint64_t input_serial);

// A page asks for a new window (window.open, a link or form aimed at a new one): the new-window
// hook decides what becomes of it; no window is ever made.
void ask_new_window(const window_options& options, WebKitNavigationAction* action, std::uint64_t input_serial);

// The main frame's load of `uri` failed before it was shown. Asks the navigation hook about it,
// now that the frame is known; true when the hook refused it, so no error page is shown for an
// address the window would never have kept.
bool take_over_failed_load(const window_options& options, const char* uri, const GError* error);

}  // namespace zuvo::fw::gtk
