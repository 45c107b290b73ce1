#include "src/navigation/sign_in.h"

#include <string>

namespace zuvo::navigation {

// A fresh 43-character URL-safe state from 32 random bytes, stored with the path to return to;
// then the page goes to the planner's desktop login, which the navigation policy sends to the
// system browser. Any failure lands on the planner's own sign-in page instead.
const std::string_view sign_in_script = R"JS((function () {
  try {
    var bytes = new Uint8Array(32);
    crypto.getRandomValues(bytes);
    var state = btoa(String.fromCharCode.apply(null, bytes))
      .replace(/\+/g, "-")
      .replace(/\//g, "_")
      .replace(/=+$/, "");
    sessionStorage.setItem("zuvo-desktop-signin-state", state);
    sessionStorage.setItem("zuvo-desktop-signin-next", "/dashboard");
    location.href = "/desktop/login?state=" + encodeURIComponent(state);
  } catch (e) {
    location.href = "/auth/signin";
  }
})();)JS";

result<void> start_sign_in_hand_off(fw::window& main_window) {
    return main_window.view().evaluate_script(std::string(sign_in_script));
}

}  // namespace zuvo::navigation
