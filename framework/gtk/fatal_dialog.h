#pragma once
// Fatal errors in a GTK message dialog: the program then ends only once the user has closed it.
#include <gtk/gtk.h>

#include <string>
#include <string_view>

namespace zuvo::fw::gtk {

// The dialog for `message` under the title `title`, not yet shown.
GtkWidget* make_fatal_dialog(const std::string& title, std::string_view message);

// Makes every later fatal error on this thread show its dialog first. Needs an open display.
void show_fatal_errors_in_dialogs(std::string title);

}  // namespace zuvo::fw::gtk
