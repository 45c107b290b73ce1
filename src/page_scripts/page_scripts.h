#pragma once
// The two scripts put into every page of the main window before the page's own scripts.
#include <string>
#include <string_view>

namespace zuvo::window {

// "window.__ZUVO_DESKTOP__ = { origin: …, start: …, version: … };" with each value as a JSON
// string literal.
std::string bridge_script(std::string_view origin, std::string_view start, std::string_view version);

// Ctrl+N, Ctrl+1, Ctrl+2 and Ctrl+, to the planner's main pages, read from the bridge object at
// the moment of the key press.
extern const std::string_view shortcut_script;

}  // namespace zuvo::window
