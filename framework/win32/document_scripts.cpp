#include "framework/win32/document_scripts.h"

#include "framework/host_script.h"

namespace zuvo::fw::win32 {

// Each host script gets its own function, and so its own listener: the ids carry a prefix of
// their own so that one listener never takes another's answer.
const std::string web_message_host_function = R"JS((function () {
  var webview = window.chrome && window.chrome.webview;
  if (!webview || typeof webview.postMessage !== "function") {
    return function () { return Promise.reject(new Error("no command channel in this page")); };
  }
  var post = webview.postMessage.bind(webview);
  var prefix = Math.random().toString(36).slice(2) + ":";
  var waiting = {};
  var last = 0;
  webview.addEventListener("message", function (event) {
    var reply = event.data;
    if (!reply || typeof reply !== "object" || typeof reply.id !== "string") return;
    if (!Object.prototype.hasOwnProperty.call(waiting, reply.id)) return;
    var call = waiting[reply.id];
    delete waiting[reply.id];
    if (reply.ok === true) call.resolve(reply.value); else call.reject(new Error(String(reply.error)));
  });
  return function (command, args) {
    return new Promise(function (resolve, reject) {
      var id = prefix + (++last);
      waiting[id] = { resolve: resolve, reject: reject };
      post({ id: id, cmd: command, args: args === undefined ? {} : args });
    });
  };
})())JS";

std::vector<std::string> document_scripts(const window_options& options) {
    std::vector<std::string> scripts;
    for (const auto& script : options.init_scripts) scripts.push_back(top_frame_only(script));
    for (const auto& script : options.host_scripts)
        scripts.push_back(top_frame_only(call_with_host_function(script, web_message_host_function)));
    return scripts;
}

}  // namespace zuvo::fw::win32
