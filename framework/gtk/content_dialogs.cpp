/*
 * Decides whether a dialog, print or sign-in challenge raised by a web page reaches the user, and
 * draws the script dialogs itself with GTK. Scripts injected by install() report what the top page
 * is about to ask; on_announcement_cb keeps the latest report in announced_, and the next dialog
 * or print signal takes it and compares it with the actual request. A permitted script dialog
 * stays open through shown_, entry_ and request_, which are set together in show() and cleared
 * when the user responds or when the dialog or the view is destroyed. Sign-in challenges need no
 * announcement: they are judged by the addresses of the challenger and the top page. install() has
 * to come before the page loads, since the scripts run at document start, and watch() connects the
 * view's signals.
 */
#include "framework/gtk/content_dialogs.h"

#include <jsc/jsc.h>

#include <array>
#include <string_view>

namespace zuvo::fw::gtk {

namespace {

constexpr const char* gate_world = "zuvo-dialog-gate";
// The scripts spell this name out in window.webkit.messageHandlers.zuvoDialog, and install()
// repeats it in the signal detail, so a change here has to be made in those places too.
constexpr const char* gate_handler = "zuvoDialog";

// In the page's world of the top document and of frames of its own origin: each dialog call tells
// the top document what it is about to ask, then asks, then says it is done. A frame of another
// origin cannot reach the top document, so its calls go unannounced.
constexpr const char* announcing_script = R"JS((function () {
  var top;
  try { top = window.top.document; } catch (e) { return; }
  function announce(detail) {
    top.dispatchEvent(new CustomEvent("zuvo-dialog-announce", { detail: JSON.stringify(detail) }));
  }
  function text(value) { return value === undefined ? "" : String(value); }
  ["alert", "confirm", "prompt", "print"].forEach(function (kind) {
    var original = window[kind];
    if (typeof original !== "function") return;
    window[kind] = function (message, value) {
      var shown = kind === "print" ? "" : text(message);
      announce({ kind: kind, message: shown });
      try {
        if (kind === "print") return original.call(window);
        if (kind === "prompt") return original.call(window, shown, text(value));
        return original.call(window, shown);
      } finally {
        announce({ kind: "done" });
      }
    };
  });
})();)JS";

// In the gate's own world of the top document: hands the announcements to the host, with whether
// the user's gesture is still fresh. A question about leaving the page is announced for the rest
// of the engine's task that dispatches beforeunload.
constexpr const char* relay_script = R"JS((function () {
  var gate = window.webkit.messageHandlers.zuvoDialog;
  function post(kind, message) {
    var active = !!(navigator.userActivation && navigator.userActivation.isActive);
    gate.postMessage({ kind: kind, message: message, gesture: active });
  }
  document.addEventListener("zuvo-dialog-announce", function (event) {
    var detail;
    try { detail = JSON.parse(event.detail); } catch (e) { return; }
    if (!detail || typeof detail.kind !== "string") return;
    post(detail.kind, typeof detail.message === "string" ? detail.message : "");
  }, true);
  window.addEventListener("beforeunload", function () {
    post("before_unload", "");
    setTimeout(function () { post("done", ""); }, 0);
  }, true);
  // A link the top document follows as a download: announced before the engine starts it.
  window.addEventListener("click", function (event) {
    var path = event.composedPath();
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if ((node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) && node.hasAttribute("download")) {
        post("download", node.href);
        return;
      }
    }
  }, true);
})();)JS";

// In the gate's world of every frame: a frame about to ask whether to leave takes back the top
// document's announcement, which was not meant for it.
constexpr const char* revoking_script = R"JS((function () {
  if (window === window.top) return;
  var gate = window.webkit.messageHandlers.zuvoDialog;
  window.addEventListener("beforeunload", function () {
    gate.postMessage({ kind: "revoke", message: "", gesture: false });
  }, true);
})();)JS";

// A null `world` puts the script in the page's own world, where it can replace functions the page
// calls; a named world shares the DOM with the page but not its JavaScript objects.
void add_script(WebKitUserContentManager* content, const char* source, WebKitUserContentInjectedFrames frames,
                const char* world) {
    // The content manager takes its own reference when the script is added, so this one is dropped
    // on return.
    g_autoptr(WebKitUserScript) script =
        world ? webkit_user_script_new_for_world(source, frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                                 nullptr, nullptr)
              : webkit_user_script_new(source, frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
}

// A property that is missing or not a string reads as empty, so a malformed message needs no
// separate error path. The text passes through a C string and therefore ends at its first NUL
// byte.
std::string string_property(JSCValue* object, const char* name) {
    g_autoptr(JSCValue) value = jsc_value_object_get_property(object, name);
    if (!jsc_value_is_string(value)) return {};
    g_autofree gchar* chars = jsc_value_to_string(value);
    return chars;
}

// Names outside the table give nullopt, which on_announcement_cb takes as an order to forget the
// current announcement. The names must match the `kind` values that the scripts post.
std::optional<script_dialog_kind> announced_kind(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, script_dialog_kind>, 5> kinds{{
        {"alert", script_dialog_kind::alert},
        {"confirm", script_dialog_kind::confirm},
        {"prompt", script_dialog_kind::prompt},
        {"before_unload", script_dialog_kind::before_unload},
        {"print", script_dialog_kind::print},
    }};
    for (const auto& [text, kind] : kinds)
        if (text == name) return kind;
    return std::nullopt;
}

script_dialog_kind kind_of(WebKitScriptDialog* dialog) {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: return script_dialog_kind::alert;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: return script_dialog_kind::confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: return script_dialog_kind::prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: return script_dialog_kind::before_unload;
    }
    // Reached only for a type the switch does not list; it is then handled as an alert, the kind
    // that carries no answer back.
    return script_dialog_kind::alert;
}

// A page's text is shown whole up to this many characters; the dialog stays on the screen.
constexpr glong max_shown_chars = 2000;

// The limit counts characters, not bytes, so the cut never splits a UTF-8 sequence: a text of 2000
// characters is returned whole, and one of 2001 becomes its first 2000 plus an ellipsis.
std::string shown_text(const char* message) {
    if (!message) return {};
    if (g_utf8_strlen(message, -1) <= max_shown_chars) return message;
    g_autofree gchar* cut = g_utf8_substring(message, 0, max_shown_chars);
    return std::string(cut) + "…";
}

}  // namespace

content_dialogs::~content_dialogs() {
    // Handlers are disconnected before the widget is destroyed, so on_shown_destroy_cb does not
    // run on an object that is being torn down.
    if (shown_) g_signal_handlers_disconnect_by_data(shown_, this);
    g_clear_pointer(&shown_, gtk_widget_destroy);
    // A request still open here is closed before its reference goes, so that the page is not left
    // waiting in its dialog call.
    if (request_) webkit_script_dialog_close(request_);
    g_clear_pointer(&request_, webkit_script_dialog_unref);
    if (view_) g_signal_handlers_disconnect_by_data(view_, this);
    g_clear_object(&view_);
    if (content_) g_signal_handlers_disconnect_by_data(content_, this);
    g_clear_object(&content_);
}

bool content_dialogs::install(WebKitUserContentManager* content) {
    // The handler exists only in the gate's world, so script in the page's world cannot post to it
    // directly. On failure nothing has been stored or connected yet, and the caller can simply
    // drop the object.
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, gate_handler, gate_world))
        return false;
    // The reference keeps the manager alive until the destructor has disconnected the handler that
    // carries `this`.
    content_ = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content));
    add_script(content, relay_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, gate_world);
    add_script(content, revoking_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, gate_world);
    // This one has to run in the page's world, because it wraps the window.alert, confirm, prompt
    // and print that the page itself calls. It goes into all frames and returns early where the
    // top document is out of reach.
    add_script(content, announcing_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, nullptr);
    g_signal_connect(content, "script-message-with-reply-received::zuvoDialog", G_CALLBACK(on_announcement_cb), this);
    return true;
}

// Takes a reference on `view` but none on `parent`, so the parent window has to stay valid for as
// long as dialogs may be shown over it. Call it once: a second call would overwrite view_ without
// releasing the first reference.
void content_dialogs::watch(WebKitWebView* view, GtkWindow* parent, std::string title, served_check served,
                            std::function<void(const std::string& url)> on_download) {
    view_ = WEBKIT_WEB_VIEW(g_object_ref(view));
    on_download_ = std::move(on_download);
    parent_ = parent;
    title_ = std::move(title);
    served_ = std::move(served);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog_cb), this);
    g_signal_connect(view_, "print", G_CALLBACK(on_print_cb), this);
    g_signal_connect(view_, "authenticate", G_CALLBACK(on_authenticate_cb), this);
    g_signal_connect(view_, "destroy", G_CALLBACK(on_view_destroy_cb), this);
}

// Without a view, an address or a check the answer is false, so a window that is not fully set up
// serves no dialogs.
bool content_dialogs::top_page_served() const {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return uri && served_ && served_(uri);
}

std::optional<dialog_announcement> content_dialogs::take_announcement() {
    auto announced = std::move(announced_);
    // Moving from an optional leaves it holding a moved-from value, so it has to be reset or the
    // same announcement would seem to be still there for the next request.
    announced_.reset();
    return announced;
}

// Keeps only the latest announcement: a new one replaces the old, and "done" clears it once the
// page's call has returned. A download message goes straight to on_download_ and leaves the
// announcement as it was.
gboolean content_dialogs::on_announcement_cb(WebKitUserContentManager*, JSCValue* message,
                                             WebKitScriptMessageReply* reply, gpointer self) {
    auto* d = static_cast<content_dialogs*>(self);
    if (jsc_value_is_object(message)) {
        const std::string kind = string_property(message, "kind");
        if (kind == "download") {
            if (d->on_download_ && d->top_page_served()) d->on_download_(string_property(message, "message"));
        } else if (auto announced = announced_kind(kind)) {
            // A gesture counts only when it is a real boolean true; a missing value or one of
            // another type reads as no gesture.
            g_autoptr(JSCValue) gesture = jsc_value_object_get_property(message, "gesture");
            d->announced_ = dialog_announcement{*announced, string_property(message, "message"),
                                                jsc_value_is_boolean(gesture) && jsc_value_to_boolean(gesture)};
        } else {
            // "done", "revoke" or anything else: nothing is announced any more.
            d->announced_.reset();
        }
    }
    // The script's postMessage returned a promise, so each message gets a reply, even one that was
    // not an object. The scripts ignore its value.
    g_autoptr(JSCValue) none = jsc_value_new_null(jsc_value_get_context(message));
    webkit_script_message_reply_return_value(reply, none);
    return TRUE;
}

gboolean content_dialogs::on_script_dialog_cb(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
    auto* d = static_cast<content_dialogs*>(self);
    const script_dialog_kind kind = kind_of(dialog);
    const char* message = webkit_script_dialog_get_message(dialog);
    // Taken before the decision, so a refused dialog uses up its announcement too and cannot leave
    // it for a later one.
    const auto announced = d->take_announcement();
    // While one dialog is on screen a second is turned away, since shown_, entry_ and request_ can
    // hold only one.
    if (d->shown_ || !may_show_dialog(d->top_page_served(), announced, kind, message ? message : "")) {
        // Answered as dismissed, unseen. Leaving a page is never held up by a question that no
        // one may ask.
        if (kind == script_dialog_kind::before_unload) webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        // TRUE marks the signal as handled, so the engine shows no dialog of its own; as no
        // reference was taken, the request ends when the handler returns.
        return TRUE;
    }
    d->show(dialog);
    return TRUE;
}

// Expects no dialog to be open. Returns at once with the dialog on screen; the answer is given
// later by finish_shown or on_shown_destroy_cb.
void content_dialogs::show(WebKitScriptDialog* dialog) {
    const script_dialog_kind kind = kind_of(dialog);
    const bool leaving = kind == script_dialog_kind::before_unload;
    const std::string text = leaving ? "Leave this page?" : shown_text(webkit_script_dialog_get_message(dialog));
    const GtkButtonsType buttons = kind == script_dialog_kind::alert ? GTK_BUTTONS_OK
                                   : leaving                        ? GTK_BUTTONS_NONE
                                                                    : GTK_BUTTONS_OK_CANCEL;
    // The page's text is passed as an argument to "%s", so a percent sign in it is shown as it is
    // and not read as a format.
    shown_ = gtk_message_dialog_new(parent_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                    leaving ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_OTHER, buttons, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(shown_), title_.c_str());
    if (leaving) {
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(shown_), "%s",
                                                 "Changes you made may not be saved.");
        // "Leave" carries GTK_RESPONSE_OK, so on_response_cb can treat it just like the OK button
        // of a confirm.
        gtk_dialog_add_buttons(GTK_DIALOG(shown_), "_Stay", GTK_RESPONSE_CANCEL, "_Leave", GTK_RESPONSE_OK, nullptr);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(shown_), GTK_RESPONSE_OK);
    if (kind == script_dialog_kind::prompt) {
        entry_ = gtk_entry_new();
        const char* value = webkit_script_dialog_prompt_get_default_text(dialog);
        gtk_entry_set_text(GTK_ENTRY(entry_), value ? value : "");
        // Enter in the entry triggers the default response set above, the same as pressing OK.
        gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
        gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(shown_))), entry_, FALSE,
                         FALSE, 0);
    }
    // This reference keeps the request open after the signal handler returns. Whatever takes the
    // dialog down must both close the request and release it.
    request_ = webkit_script_dialog_ref(dialog);
    g_signal_connect(shown_, "response", G_CALLBACK(on_response_cb), this);
    // Covers a dialog destroyed from outside, for example together with its parent window, when no
    // response arrives.
    g_signal_connect(shown_, "destroy", G_CALLBACK(on_shown_destroy_cb), this);
    gtk_widget_show_all(shown_);
    if (entry_) gtk_widget_grab_focus(entry_);
}

void content_dialogs::on_response_cb(GtkDialog*, gint response, gpointer self) {
    // Any other response, such as Cancel, Escape or closing the dialog window, counts as not
    // confirmed.
    static_cast<content_dialogs*>(self)->finish_shown(response == GTK_RESPONSE_OK);
}

// Needs an open request. The answer is stored first and the request closed after it, because
// closing is what lets the page continue with that answer.
void content_dialogs::finish_shown(bool confirmed) {
    switch (kind_of(request_)) {
    case script_dialog_kind::confirm:
    case script_dialog_kind::before_unload: webkit_script_dialog_confirm_set_confirmed(request_, confirmed); break;
    case script_dialog_kind::prompt:
        // Read while the entry still exists, as it is destroyed with the dialog below. OK on an
        // empty entry gives the page an empty string, whereas Cancel sets no text and the page's
        // prompt returns null.
        if (confirmed) webkit_script_dialog_prompt_set_text(request_, gtk_entry_get_text(GTK_ENTRY(entry_)));
        break;
    default: break;
    }
    webkit_script_dialog_close(request_);
    g_clear_pointer(&request_, webkit_script_dialog_unref);
    // Disconnected first, so that on_shown_destroy_cb is left for dialogs that something else
    // destroys.
    g_signal_handlers_disconnect_by_data(shown_, this);
    g_clear_pointer(&shown_, gtk_widget_destroy);
    // The entry was a child of the dialog and is gone with it. show() tests this pointer to choose
    // the focus, so a stale value would be used by the next alert or confirm.
    entry_ = nullptr;
}

gboolean content_dialogs::on_print_cb(WebKitWebView*, WebKitPrintOperation*, gpointer self) {
    auto* d = static_cast<content_dialogs*>(self);
    // A print has no text of its own; the announcing script sends an empty message for it, and the
    // check below passes an empty one as well.
    const auto announced = d->take_announcement();
    // FALSE lets the engine show its print dialog.
    return may_show_dialog(d->top_page_served(), announced, script_dialog_kind::print, "") ? FALSE : TRUE;
}

gboolean content_dialogs::on_authenticate_cb(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer self) {
    auto* d = static_cast<content_dialogs*>(self);
    bool challenger_served = false;
    g_autoptr(WebKitSecurityOrigin) origin = webkit_authentication_request_get_security_origin(request);
    if (origin) {
        g_autofree gchar* text = webkit_security_origin_to_string(origin);
        challenger_served = text && d->served_ && d->served_(std::string(text) + "/");
    }
    const bool for_proxy = webkit_authentication_request_is_for_proxy(request) != FALSE;
    // FALSE hands the challenge on to the engine's own sign-in handling.
    if (may_answer_challenge(for_proxy, challenger_served, d->top_page_served())) return FALSE;
    // Dismissed unseen, as a user's Cancel would: the load goes on without credentials and shows
    // the server's own answer to that. Cancelling the request instead would leave the frame's
    // load hanging, never finished.
    webkit_authentication_request_authenticate(request, nullptr);
    return TRUE;
}

// Gone with the window: the page gets the answer of a dismissed dialog.
void content_dialogs::on_shown_destroy_cb(GtkWidget*, gpointer self) {
    auto* d = static_cast<content_dialogs*>(self);
    // The widget is already being destroyed, so the pointers are only cleared; destroying it again
    // from here or from the destructor would be wrong.
    d->shown_ = nullptr;
    d->entry_ = nullptr;
    if (!d->request_) return;
    webkit_script_dialog_close(d->request_);
    g_clear_pointer(&d->request_, webkit_script_dialog_unref);
}

void content_dialogs::on_view_destroy_cb(GtkWidget*, gpointer self) {
    auto* d = static_cast<content_dialogs*>(self);
    // The page's view is going away while its dialog is open: the request is answered as not
    // confirmed and the dialog is taken off the screen.
    if (d->request_) d->finish_shown(false);
}

}  // namespace zuvo::fw::gtk
