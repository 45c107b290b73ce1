/*
 * Sends links meant for a new browsing context out of the web view. The page script catches the
 * click, cancels it and invokes the open_url command by its full name; the command then passes the
 * address to the system's default handler. The script and the command share the component and
 * command name constants, so both must change together.
 */
#include "src/navigation/opener_component.h"

#include "framework/application.h"
#include "support/text/utf8.h"

namespace zuvo::navigation {

// Links that would open a new browsing context (target "_blank", or Ctrl/Shift held) to a web,
// mail or phone URL are handed to the host's open_url command instead of the web view.
std::string link_click_script() {
    // The command name is inserted as a JSON string literal, which is also a valid script literal.
    // The script takes the first "A" element on the event's path and falls back to the base
    // element's target only when the link has no target attribute; an empty attribute counts as
    // present.
    return R"JS(function (invoke) {
  var OPEN_URL = )JS" + text::json_string_literal(fw::command_full_name(opener_component_name, open_url_command)) +
           R"JS(;
  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var anchor = null;
    var path = event.composedPath();
    for (var i = 0; i < path.length; i++) {
      if (path[i].nodeName && path[i].nodeName.toUpperCase() === "A") { anchor = path[i]; break; }
    }
    if (!anchor || !anchor.href) return;
    var target = anchor.getAttribute("target");
    if (target === null) {
      var base = document.querySelector("base[target]");
      target = base ? base.getAttribute("target") : null;
    }
    if (target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    var url = new URL(anchor.href);
    if (["http:", "https:", "mailto:", "tel:"].indexOf(url.protocol) < 0) return;
    event.preventDefault();
    invoke(OPEN_URL, { url: url.href }).catch(function () {});
  });
})JS";
}

result<void> opener_component::initialize(fw::app_handle, const nlohmann::json* section) {
    // Only the section's shape is checked; its contents are not read.
    return fw::require_map_section(section);
}

std::vector<fw::command_definition> opener_component::commands() {
    return {{std::string(open_url_command), [](fw::app_handle app, fw::window&, const nlohmann::json& args) -> result<nlohmann::json> {
                 // The key is tested first because indexing a constant JSON object with a missing
                 // key is undefined. Arguments that are not an object fail here too.
                 if (!args.contains("url") || !args["url"].is_string()) return fail("missing required key url");
                 auto opened = app.os().open_with_default_handler(args["url"].get<std::string>());
                 if (!opened) return opened.failure();
                 return nlohmann::json();
             }}};
}

}  // namespace zuvo::navigation
