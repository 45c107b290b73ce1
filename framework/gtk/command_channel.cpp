#include "framework/gtk/command_channel.h"

#include "framework/host_script.h"

namespace zuvo::fw::gtk {

namespace {

constexpr const char* channel_world = "zuvo-command-channel";

// In the channel's own world: takes each call the page posts as a DOM event, hands it to the
// host and posts the answer back the same way. Only JSON text crosses between the two worlds.
constexpr const char* relay_script = R"JS((function () {
  var channel = window.webkit.messageHandlers.zuvo;
  document.addEventListener("zuvo-command-call", function (event) {
    var call;
    try { call = JSON.parse(event.detail); } catch (e) { return; }
    if (!call || typeof call !== "object") return;
    function answer(reply) {
      reply.id = call.id;
      document.dispatchEvent(new CustomEvent("zuvo-command-answer", { detail: JSON.stringify(reply) }));
    }
    channel.postMessage(call.message).then(
      function (value) { answer({ ok: true, value: value === undefined ? null : value }); },
      function (error) { answer({ ok: false, error: error && error.message !== undefined ? error.message : String(error) }); });
  });
})();)JS";

// In the page's world: window.webkit.messageHandlers.zuvo.postMessage(message) returns a promise
// of the host's answer, rejected with an Error carrying the host's message.
constexpr const char* page_script = R"JS((function () {
  var waiting = {};
  var last = 0;
  document.addEventListener("zuvo-command-answer", function (event) {
    var reply;
    try { reply = JSON.parse(event.detail); } catch (e) { return; }
    var call = reply && waiting[reply.id];
    if (!call) return;
    delete waiting[reply.id];
    if (reply.ok) call.resolve(reply.value); else call.reject(new Error(reply.error));
  });
  var zuvo = {
    postMessage: function (message) {
      return new Promise(function (resolve, reject) {
        var id = ++last;
        var text = JSON.stringify({ id: id, message: message });
        waiting[id] = { resolve: resolve, reject: reject };
        document.dispatchEvent(new CustomEvent("zuvo-command-call", { detail: text }));
      });
    }
  };
  var webkit = window.webkit || (window.webkit = {});
  (webkit.messageHandlers || (webkit.messageHandlers = {})).zuvo = zuvo;
})();)JS";

// Taken at document start, after the channel's page script and before the page's own scripts, so
// a page that later replaces the channel object cannot take the framework's calls; without a
// channel every call is refused rather than thrown.
constexpr const char* host_function = R"JS((function () {
  var webkit = window.webkit;
  var channel = webkit && webkit.messageHandlers && webkit.messageHandlers.zuvo;
  return function (command, args) {
    if (!channel) return Promise.reject(new Error("no command channel in this page"));
    return channel.postMessage({ cmd: command, args: args });
  };
})())JS";

void add_top_frame_script(WebKitUserContentManager* content, const char* source, const char* world) {
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
              : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace

bool install_command_channel(WebKitUserContentManager* content) {
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, command_channel_name,
                                                                                channel_world))
        return false;
    add_top_frame_script(content, relay_script, channel_world);
    add_top_frame_script(content, page_script, nullptr);
    return true;
}

std::vector<std::string> top_frame_scripts(const window_options& options) {
    std::vector<std::string> scripts = options.init_scripts;
    for (const auto& script : options.host_scripts) scripts.push_back(call_with_host_function(script, host_function));
    return scripts;
}

}  // namespace zuvo::fw::gtk
