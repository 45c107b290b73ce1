#pragma once
// What one deep link does: it brings the main window forward and, for the "open" and "auth"
// forms, shows a planner page in it.
#include <string_view>

#include "framework/application.h"
#include "support/url/url.h"

namespace zuvo::navigation {

inline constexpr std::string_view completion_path = "/desktop/complete";

// Unminimizes, shows and focuses the window, in this order; each failure is ignored.
void activate_main_window(fw::window& main_window);

void handle_deep_link(const fw::app_handle& app, const url::url& link);

// The listener of "deep-link://new-url": a JSON array of URL strings; anything else drops the
// whole event.
void on_new_url_event(const fw::app_handle& app, const fw::app_event& event);

}  // namespace zuvo::navigation
