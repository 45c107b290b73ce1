#include "framework/gtk/fatal_dialog.h"

#include <glib.h>

#include "framework/fail_fast.h"

namespace zuvo::fw::gtk {
namespace {

std::string& dialog_title() {
    static std::string title;
    return title;
}

// A path in the message may hold bytes that are not UTF-8, which a GTK label cannot show.
std::string displayable(std::string_view text) {
    g_autofree gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    return valid;
}

void show_dialog(std::string_view message) {
    GtkWidget* dialog = make_fatal_dialog(dialog_title(), message);
    gtk_window_present(GTK_WINDOW(dialog));
    // Returns at the close button, Escape, or the window manager's close.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}  // namespace

GtkWidget* make_fatal_dialog(const std::string& title, std::string_view message) {
    const std::string text = displayable(message);
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    return dialog;
}

void show_fatal_errors_in_dialogs(std::string title) {
    dialog_title() = std::move(title);
    show_fatal_errors_with(show_dialog);
}

}  // namespace zuvo::fw::gtk
