/*
 * Supplies script text only; nothing here runs it. The bridge object made by the first script
 * gives the second its origin at key press, and without that object the shortcut leaves the key to
 * the page.
 */
#include "src/page_scripts/page_scripts.h"

#include "support/text/utf8.h"

namespace zuvo::window {

// The values go in as JSON literals, so a quote or backslash in one cannot end its string early.
std::string bridge_script(std::string_view origin, std::string_view start, std::string_view version) {
    return "window.__ZUVO_DESKTOP__ = { origin: " + text::json_string_literal(origin) +
           ", start: " + text::json_string_literal(start) + ", version: " + text::json_string_literal(version) + " };";
}

// Capture phase on the document, so the key is seen before the focused element (text fields too).
const std::string_view shortcut_script = R"JS((function () {
  var PATHS = { "n": "/plan", "1": "/dashboard", "2": "/trips", ",": "/settings" };
  document.addEventListener("keydown", function (event) {
    if (!event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
    var key = String(event.key).toLowerCase();
    if (!Object.prototype.hasOwnProperty.call(PATHS, key)) return;
    var bridge = window.__ZUVO_DESKTOP__;
    if (!bridge) return;
    event.preventDefault();
    window.location.assign(bridge.origin + PATHS[key]);
  }, true);
})();)JS";

}  // namespace zuvo::window
