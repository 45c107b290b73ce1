/*
 * Connects mouse presses in a page to moving and maximising its window. The script built here runs
 * in the page and invokes one of two command names; the handlers registered under those names act
 * on the window that called. Both sides take the names from the same constants, so they stay in
 * step.
 */
#include "framework/core_commands.h"

#include "framework/application.h"
#include "support/text/utf8.h"

namespace zuvo::fw {

// emplace keeps an existing entry, so a handler already registered under one of these names stays
// in force.
void register_core_commands(std::map<std::string, command_handler, std::less<>>& commands) {
    commands.emplace(start_dragging_command, [](app_handle, window& caller, const nlohmann::json&) -> result<nlohmann::json> {
        auto started = caller.start_dragging();
        if (!started) return started.failure();
        return nlohmann::json();
    });
    commands.emplace(toggle_maximize_command, [](app_handle, window& caller, const nlohmann::json&) -> result<nlohmann::json> {
        auto toggled = caller.toggle_maximize();
        if (!toggled) return toggled.failure();
        return nlohmann::json();
    });
}

std::vector<std::string> core_page_scripts(const app_config& config) {
    // An empty attribute name leaves the script out of pages; the commands are registered
    // regardless.
    if (config.drag_region_attribute.empty()) return {};
    return {drag_region_script(config.drag_region_attribute)};
}

// The result is a function expression that does nothing until it is called with `invoke`. Names go
// in as JSON string literals, so a quote in the attribute cannot end the script's string. The walk
// up from the pressed element stops at the first deciding one: a press on a span inside a "deep"
// div drags, inside a div marked "" it does not, and an unmarked button in between ends the walk
// with no drag.
std::string drag_region_script(const std::string& attribute) {
    // A press on a drag region starts a system move (single press) or toggles maximised (double
    // press). Clickable elements on the way up keep their own behaviour.
    return R"JS(function (invoke) {
  var ATTRIBUTE = )JS" + text::json_string_literal(attribute) + R"JS(;
  var START_DRAGGING = )JS" + text::json_string_literal(start_dragging_command) + R"JS(;
  var TOGGLE_MAXIMIZE = )JS" + text::json_string_literal(toggle_maximize_command) + R"JS(;
  var CLICKABLE_TAGS = ["A", "BUTTON", "INPUT", "SELECT", "TEXTAREA", "LABEL", "SUMMARY"];
  var CLICKABLE_ROLES = ["button", "link", "menuitem", "tab", "checkbox", "radio", "switch", "option"];
  function clickable(element) {
    if (CLICKABLE_TAGS.indexOf(element.tagName) >= 0 || element.isContentEditable) return true;
    if (element.hasAttribute("tabindex") && element.getAttribute("tabindex") !== "-1") return true;
    return CLICKABLE_ROLES.indexOf(element.getAttribute("role")) >= 0;
  }
  function isDragRegion(target) {
    for (var element = target; element && element.nodeType === 1; element = element.parentElement) {
      var value = element.getAttribute(ATTRIBUTE);
      if (value === null) {
        if (clickable(element)) return false;
        continue;
      }
      if (value === "false") return false;
      if (value === "deep") return true;
      if (value === "" || value === "true") return element === target;
    }
    return false;
  }
  window.addEventListener("mousedown", function (event) {
    if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
    if (!isDragRegion(event.target)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    invoke(event.detail === 2 ? TOGGLE_MAXIMIZE : START_DRAGGING, {}).catch(function () {});
  }, true);
})JS";
}

}  // namespace zuvo::fw
