#pragma once
// The page side of the command channel: window.webkit.messageHandlers.zuvo.postMessage in the
// top frame of every page, and in no frame inside it.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/window.h"
#include "support/result.h"

namespace zuvo::fw::gtk {

inline constexpr const char* command_channel_name = "zuvo";

// Registers the channel's message handler and the two top-frame scripts that carry calls to it.
// The handler lives in a script world of its own that only the relay script enters, so a frame
// inside a page, whose address is not the page's, cannot reach the host. The separate world can
// go when the web engine tells a message handler which frame posted (WebKitGTK 2.50 does not).
// Add this before any script that calls the channel.
bool install_command_channel(WebKitUserContentManager* content);

// The scripts of a window's top frame: its init scripts, then its host scripts, each called with
// a host function that posts to the channel as the page's world held it when the document started.
std::vector<std::string> top_frame_scripts(const window_options& options);

// A page's call as the channel carries it: {cmd, args}.
struct command_call {
    std::string name;  // whole, NUL bytes included
    nlohmann::json args = nlohmann::json::object();
};

// Reads a posted message; a part that is not of its form reads as an empty name or no arguments.
command_call read_command_call(JSCValue* message);

// Answers the call `message` came with through `reply`, once, in the message's own context.
std::function<void(result<nlohmann::json>)> reply_to_call(JSCValue* message, WebKitScriptMessageReply* reply);

}  // namespace zuvo::fw::gtk
