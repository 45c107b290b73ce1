#pragma once
// A line of text along the bottom of the window, above the page, that says what the program did
// on the user's behalf (where a download went). It hides itself after a while or when closed.
#include <gtk/gtk.h>

#include <string>

namespace zuvo::fw::gtk {

class in_window_notice {
public:
    in_window_notice() = default;
    ~in_window_notice();
    in_window_notice(const in_window_notice&) = delete;
    in_window_notice& operator=(const in_window_notice&) = delete;

    // An overlay holding `content` with the (hidden) notice over its bottom edge: the widget to
    // put where `content` would have gone.
    GtkWidget* wrap(GtkWidget* content);
    void show(const std::string& text);

private:
    static gboolean on_timeout_cb(gpointer self);
    static void on_close_cb(GtkButton*, gpointer self);
    static void on_bar_destroy_cb(GtkWidget*, gpointer self);
    void hide();

    GtkWidget* bar_ = nullptr;
    GtkWidget* label_ = nullptr;
    guint hide_source_ = 0;
};

}  // namespace zuvo::fw::gtk
