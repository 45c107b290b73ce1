#include "src/navigation/sign_in.h"

#include "src/config/identity.h"
#include "src/navigation/navigation_policy.h"
#include "support/text/utf8.h"

namespace zuvo::navigation {

// A fresh 43-character URL-safe state from 32 random bytes, stored with the path to return to;
// then the page goes to the planner's desktop login, which the navigation policy sends to the
// system browser. Any failure lands on the planner's own sign-in page instead.
const std::string sign_in_script = R"JS((function () {
  try {
    var bytes = new Uint8Array(32);
    crypto.getRandomValues(bytes);
    var state = btoa(String.fromCharCode.apply(null, bytes))
      .replace(/\+/g, "-")
      .replace(/\//g, "_")
      .replace(/=+$/, "");
    sessionStorage.setItem()JS" + text::json_string_literal(signin_state_key) + R"JS(, state);
    sessionStorage.setItem()JS" + text::json_string_literal(signin_next_key) + ", " +
                                    text::json_string_literal(config::start_path) + R"JS();
    location.href = )JS" + text::json_string_literal(std::string(desktop_login_path) + "?state=") +
                                    R"JS( + encodeURIComponent(state);
  } catch (e) {
    location.href = )JS" + text::json_string_literal(fallback_sign_in_path) + R"JS(;
  }
})();)JS";

result<void> start_sign_in_hand_off(fw::window& main_window) {
    return main_window.view().evaluate_script(sign_in_script);
}

}  // namespace zuvo::navigation
