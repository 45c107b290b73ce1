#include "framework/gtk/followed_navigations.h"

#include <jsc/jsc.h>

namespace zuvo::fw::gtk {

namespace {

constexpr const char* handler_name = "zuvoFollowed";
constexpr const char* report_world = "zuvo-followed-navigations";
// The engine asks about the navigation right after the click's handlers have run; a report
// older than this belongs to a click that started nothing (the page cancelled it late).
constexpr std::chrono::milliseconds report_lifetime{1000};

// Runs last on the window in the bubble phase, after the page's own handlers on the way, so a
// click the page cancelled there is not reported. Only what the user did counts (isTrusted), and
// only what replaces the top document: no new browsing context, no download, no frame target.
constexpr const char* report_script = R"JS((function () {
  var channel = window.webkit.messageHandlers.zuvoFollowed;
  function targetsTop(target) {
    if (target === null) {
      var base = document.querySelector("base[target]");
      target = base ? base.getAttribute("target") : "";
    }
    target = String(target).toLowerCase();
    return target === "" || target === "_self" || target === "_top" || target === "_parent";
  }
  window.addEventListener("click", function (event) {
    if (!event.isTrusted || event.defaultPrevented || event.button !== 0) return;
    if (event.ctrlKey || event.shiftKey || event.metaKey || event.altKey) return;
    var path = event.composedPath();
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (!(node instanceof HTMLAnchorElement) && !(node instanceof HTMLAreaElement)) continue;
      if (!node.href || node.hasAttribute("download") || !targetsTop(node.getAttribute("target"))) return;
      channel.postMessage({ url: node.href, form: false });
      return;
    }
  });
  window.addEventListener("submit", function (event) {
    if (!event.isTrusted || event.defaultPrevented || !(event.target instanceof HTMLFormElement)) return;
    var form = event.target;
    var submitter = event.submitter;
    var target = submitter && submitter.hasAttribute("formtarget") ? submitter.getAttribute("formtarget")
                                                                    : form.getAttribute("target");
    if (!targetsTop(target)) return;
    var action = submitter && submitter.hasAttribute("formaction") ? submitter.formAction : form.action;
    channel.postMessage({ url: String(action), form: true });
  });
})();)JS";

std::string without(const std::string& uri, const char* cuts) {
    const auto end = uri.find_first_of(cuts);
    return end == std::string::npos ? uri : uri.substr(0, end);
}

std::string string_property(JSCValue* object, const char* name) {
    g_autoptr(JSCValue) value = jsc_value_object_get_property(object, name);
    if (!jsc_value_is_string(value)) return {};
    g_autofree gchar* chars = jsc_value_to_string(value);
    return chars;
}

bool boolean_property(JSCValue* object, const char* name) {
    g_autoptr(JSCValue) value = jsc_value_object_get_property(object, name);
    return jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
}

}  // namespace

followed_navigations::~followed_navigations() {
    if (content_) g_signal_handlers_disconnect_by_data(content_, this);
    g_clear_object(&content_);
}

bool followed_navigations::install(WebKitUserContentManager* content) {
    if (!webkit_user_content_manager_register_script_message_handler_in_world(content, handler_name, report_world))
        return false;
    g_autoptr(WebKitUserScript) script =
        webkit_user_script_new_for_world(report_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, report_world, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    content_ = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content));
    g_signal_connect(content, "script-message-received::zuvoFollowed", G_CALLBACK(on_report_cb), this);
    return true;
}

void followed_navigations::on_report_cb(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    auto* followed = static_cast<followed_navigations*>(self);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_object(message)) return;
    const std::string url = string_property(message, "url");
    if (url.empty()) return;
    const bool form = boolean_property(message, "form");
    // A form's query is the form's data for a GET and is not known here.
    followed->last_ = report{without(url, form ? "?#" : "#"), form, std::chrono::steady_clock::now()};
}

bool followed_navigations::claims_main_frame(const std::string& uri, bool user_gesture) {
    if (!user_gesture || !last_) return false;
    if (std::chrono::steady_clock::now() - last_->received > report_lifetime) {
        last_.reset();
        return false;
    }
    if (without(uri, last_->form ? "?#" : "#") != last_->address) return false;
    last_.reset();
    return true;
}

}  // namespace zuvo::fw::gtk
