#include "framework/gtk/command_channel.h"

#include "framework/host_script.h"

#include <jsc/jsc.h>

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

command_call read_command_call(JSCValue* message) {
    command_call call;
    if (!jsc_value_is_object(message)) return call;
    g_autoptr(JSCValue) name = jsc_value_object_get_property(message, "cmd");
    if (jsc_value_is_string(name)) {
        // All of the name: a C string would end at its first NUL byte.
        g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(name);
        gsize length = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &length));
        if (data) call.name.assign(data, length);
    }
    g_autoptr(JSCValue) arguments = jsc_value_object_get_property(message, "args");
    if (jsc_value_is_object(arguments)) {
        g_autofree gchar* json_text = jsc_value_to_json(arguments, 0);
        if (json_text) call.args = nlohmann::json::parse(json_text, nullptr, false);
        if (call.args.is_discarded()) call.args = nlohmann::json::object();
    }
    return call;
}

std::function<void(result<nlohmann::json>)> reply_to_call(JSCValue* message, WebKitScriptMessageReply* reply) {
    JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    webkit_script_message_reply_ref(reply);
    return [reply, js](result<nlohmann::json> answer) {
        if (answer) {
            g_autoptr(JSCValue) value = jsc_value_new_from_json(js, answer->dump().c_str());
            webkit_script_message_reply_return_value(reply, value);
        } else {
            webkit_script_message_reply_return_error_message(reply, answer.message().c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(js);
    };
}

}  // namespace zuvo::fw::gtk
