#pragma once
// Script dialogs, printing and HTTP sign-in challenges of a web view, kept to the page the user
// sees. The engine does not say which frame asks for a dialog, so the top document announces its
// own just before asking, through a script world that frames of other origins cannot reach; a
// dialog nobody announced shows nothing. The planner's own dialogs are the program's windows,
// titled with its name.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "framework/content_rules.h"

namespace zuvo::fw::gtk {

class content_dialogs {
public:
    // True for the address of a page (or the origin of a host, as "scheme://host[:port]/") whose
    // dialogs, prints and sign-in challenges the window serves.
    using served_check = std::function<bool(const std::string& url)>;

    content_dialogs() = default;
    ~content_dialogs();
    content_dialogs(const content_dialogs&) = delete;
    content_dialogs& operator=(const content_dialogs&) = delete;

    // Adds the announcing scripts and the announcement handler to `content`; before the view exists.
    bool install(WebKitUserContentManager* content);
    // Answers the dialogs of `view`, shown over `parent` with `title`. The same channel tells
    // `on_download` the address of each download link the served top page follows.
    void watch(WebKitWebView* view, GtkWindow* parent, std::string title, served_check served,
               std::function<void(const std::string& url)> on_download);

private:
    static gboolean on_announcement_cb(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                       gpointer self);
    static gboolean on_script_dialog_cb(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
    static gboolean on_print_cb(WebKitWebView*, WebKitPrintOperation*, gpointer self);
    static gboolean on_authenticate_cb(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer self);
    static void on_response_cb(GtkDialog* shown, gint response, gpointer self);
    static void on_view_destroy_cb(GtkWidget*, gpointer self);
    static void on_shown_destroy_cb(GtkWidget*, gpointer self);

    bool top_page_served() const;
    // Takes the announcement: each one answers at most one request.
    std::optional<dialog_announcement> take_announcement();
    void show(WebKitScriptDialog* dialog);
    void finish_shown(bool confirmed);

    WebKitUserContentManager* content_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GtkWindow* parent_ = nullptr;
    std::string title_;
    served_check served_;
    std::function<void(const std::string& url)> on_download_;
    std::optional<dialog_announcement> announced_;
    // The page's dialog on screen and the engine's request it answers.
    GtkWidget* shown_ = nullptr;
    GtkWidget* entry_ = nullptr;
    WebKitScriptDialog* request_ = nullptr;
};

}  // namespace zuvo::fw::gtk
