#pragma once
// The sign-in hand-off: moves a provider sign-in out of the embedded web view into the system
// browser, with a fresh state kept in the page's session storage.
#include <string>
#include <string_view>

#include "framework/window.h"
#include "support/result.h"

namespace zuvo::navigation {

inline constexpr std::string_view signin_state_key = "zuvo-desktop-signin-state";
inline constexpr std::string_view signin_next_key = "zuvo-desktop-signin-next";
// The planner's own sign-in page in the window, where a failed hand-off lands.
inline constexpr std::string_view fallback_sign_in_path = "/auth/signin";

extern const std::string sign_in_script;

// Hands the script to the window's current top-level document without waiting for it.
result<void> start_sign_in_hand_off(fw::window& main_window);

}  // namespace zuvo::navigation
