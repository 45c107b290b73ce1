#pragma once
// The engine settings of the program's web view, as the Linux window has them in a release build:
// scripts and web messages on, the engine's own script dialogs off (the window answers them), no
// status bar, no developer tools, no zoom keys, no host objects; the engine's context menu and
// error page stay. The user agent replaces the engine's own for every request and for the page.
#include <string>

#include "framework/win32/webview2_sdk.h"
#include "support/result.h"

namespace zuvo::fw::win32 {

result<void> apply_view_settings(ICoreWebView2* core, const std::string& user_agent);

}  // namespace zuvo::fw::win32
