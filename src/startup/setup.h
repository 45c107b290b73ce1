#pragma once
// The set-up step: creates the main window on the start-up page, wires the deep links and starts
// the update task. Runs once, on the UI thread, at the event loop's first turn.
#include <string>
#include <string_view>

#include "framework/application.h"
#include "support/semver.h"

namespace zuvo::lib {

inline constexpr std::string_view base_user_agent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 "
    "Safari/537.36 Edg/131.0.0.0";

// The base user agent, " ZUVODesktop/" and the Version text.
std::string desktop_user_agent(std::string_view version_text);

// Page-load hook: a finished load shows the window.
void show_on_load(fw::window& main_window, const std::string& url, fw::page_load_event event);

// The main window's creation options: label, first page, title, sizes, user agent, scripts, hooks.
fw::window_options main_window_options(const fw::app_handle& app, std::string_view version_text);

result<void> setup(fw::app_handle app);

}  // namespace zuvo::lib
