#pragma once
// What becomes of every navigation and new-window request of the main window: it stays in the
// window, goes to the system's default handler, or becomes the sign-in hand-off.
#include <string>

#include "framework/application.h"
#include "src/navigation/launch_limit.h"
#include "support/url/url.h"

namespace zuvo::navigation {

enum class navigation_answer { allow, refuse };

// What asked, and the window's allowance of launches outside the program: every launch the hooks
// make counts against it and is dropped when it is used up (`open_externally` itself is not
// limited).
struct launch_request {
    launch_limit& launches;
    launch_cause cause;
};

inline constexpr std::string_view desktop_login_path = "/desktop/login";
inline constexpr std::string_view apple_sign_in_host = "appleid.apple.com";
inline constexpr std::string_view google_sign_in_host = "accounts.google.com";

// Asked before every top-level navigation of the main window.
navigation_answer decide_navigation(const fw::app_handle& app, const url::url& target, const launch_request& request);

// Asked by the main window about every navigation, a frame's included. The main frame's are
// `decide_navigation`'s. A frame is not the page: it loads web addresses and what the window keeps,
// and nothing else; it opens nothing outside, starts no hand-off and never moves the top window.
// While the engine has not told which frame navigates, a user gesture may open a mail or phone
// address (as a browser does for a clicked mail link, in the page or a frame) and the sign-in
// hand-off's own step to the desktop login path is taken at once; everything else that the main
// frame would not keep waits for the frame to be known.
fw::navigation_verdict decide_framed_navigation(const fw::app_handle& app, const url::url& target,
                                                fw::navigation_frame frame, const launch_request& request);
// Asked when a page requests a new window. No window is ever created; this does something else
// in its place, and nothing at all for a request without a user's gesture.
void decide_new_window(const fw::app_handle& app, const url::url& target, const fw::window_features& features,
                       const launch_request& request);

// The planner host or any subdomain of it; scheme, port and path are not compared.
bool is_planner_host(const url::url& target);
// Exactly Apple's or Google's account sign-in host.
bool is_identity_provider_host(const url::url& target);

// Hands the URL text to the system's default handler; failures are dropped. Only web, mail and
// phone addresses are handed over, and never a local file or program (a drive-letter path, or
// text naming an existing file-system entry): a page must not be able to start something on the
// machine.
void open_externally(const fw::app_handle& app, const std::string& url_text);

}  // namespace zuvo::navigation
