#pragma once
// Turns the web engine's policy decisions and main-frame load failures into calls of a window's
// navigation and new-window hooks.
//
// The engine asks about every navigation, frames included, and does not say which frame is
// navigating. It tells only later: at the response, whether it is the main frame's main resource,
// and through a load failure, which it reports for the main frame alone. A navigation the hook
// cannot judge without the frame goes on until then and is judged before anything of it is shown.
#include <webkit2/webkit2.h>

#include "framework/window.h"

namespace zuvo::fw::gtk {

// Answers one "decide-policy" emission; the result is the signal's return value.
gboolean decide_policy(const window_options& options, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

// A load failure that only says another navigation replaced the load, or a policy answer stopped it.
bool load_superseded(const GError* error);

// The main frame's load of `uri` failed before it was shown. Asks the navigation hook about it,
// now that the frame is known; true when the hook refused it, so no error page is shown for an
// address the window would never have kept.
bool take_over_failed_load(const window_options& options, const char* uri, const GError* error);

}  // namespace zuvo::fw::gtk
