#pragma once
// The scripts of every new top-level document of a window, as the engine is given them. The engine
// runs a document-created script in child frames too, so each one is wrapped to do nothing unless
// its document is the top one (framework/top_frame_script.h).
#include <string>
#include <vector>

#include "framework/top_frame_script.h"
#include "framework/window.h"

namespace zuvo::fw::win32 {

// The host function of the host scripts (framework/host_script.h) on this engine: invoke(command,
// args) posts {id, cmd, args} with chrome.webview.postMessage and resolves with the answer that
// comes back as a web message {id, ok, value | error} for that id. The channel is taken when the
// document starts, before the page's own scripts could replace it; without one every call is refused.
extern const std::string web_message_host_function;

// A window's scripts in the order they are registered: its init scripts, then its host scripts
// called with the host function, each wrapped for the top document only.
std::vector<std::string> document_scripts(const window_options& options);

}  // namespace zuvo::fw::win32
