/*
 * Wraps the window's content in a GtkOverlay and floats a bar holding one line of text and a close
 * button over its bottom edge. wrap() builds the bar hidden, and until it has run show() does
 * nothing. Each show() replaces the text and restarts one timer; the timer and the button both end
 * in hide(). When GTK destroys the bar, the stored pointers are cleared, so later calls leave the
 * dead widgets alone.
 */
#include "framework/gtk/in_window_notice.h"

namespace zuvo::fw::gtk {

namespace {

constexpr guint shown_for_s = 12;

constexpr const char* notice_css =
    ".zuvo-notice { background-color: #17324d; padding: 6px 12px; }"
    ".zuvo-notice label { color: #ffffff; }"
    ".zuvo-notice button { color: #ffffff; background: none; border: none; box-shadow: none; }";

void style(GtkWidget* widget, GtkCssProvider* provider) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

in_window_notice::~in_window_notice() {
    g_clear_handle_id(&hide_source_, g_source_remove);
    if (bar_) g_signal_handlers_disconnect_by_data(bar_, this);
}

GtkWidget* in_window_notice::wrap(GtkWidget* content) {
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), content);

    bar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    label_ = gtk_label_new("");
    // Text too long for the bar loses its middle, so both its start and its end stay readable.
    gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_xalign(GTK_LABEL(label_), 0);
    GtkWidget* close = gtk_button_new_with_label("Close");
    gtk_box_pack_start(GTK_BOX(bar_), label_, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(bar_), close, FALSE, FALSE, 0);
    gtk_widget_set_halign(bar_, GTK_ALIGN_FILL);
    gtk_widget_set_valign(bar_, GTK_ALIGN_END);

    g_autoptr(GtkCssProvider) provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, notice_css, -1, nullptr);
    gtk_style_context_add_class(gtk_widget_get_style_context(bar_), "zuvo-notice");
    // A provider added to a widget's own style context doesn't reach its children, so the bar,
    // label and button each need it.
    for (GtkWidget* widget : {bar_, label_, close}) style(widget, provider);

    g_signal_connect(close, "clicked", G_CALLBACK(on_close_cb), this);
    g_signal_connect(bar_, "destroy", G_CALLBACK(on_bar_destroy_cb), this);
    // The bar's no-show-all flag also keeps gtk_widget_show_all from reaching its children, so
    // they are shown here and show() only has to reveal the bar.
    gtk_widget_show(label_);
    gtk_widget_show(close);
    // Stays hidden when the window shows everything it holds.
    gtk_widget_set_no_show_all(bar_, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), bar_);
    return overlay;
}

void in_window_notice::show(const std::string& text) {
    if (!bar_) return;
    gtk_label_set_text(GTK_LABEL(label_), text.c_str());
    gtk_widget_show(bar_);
    // Drops the countdown of an earlier text: a second show() 8 seconds after the first hides the
    // bar about 20 seconds after the first, not 12.
    g_clear_handle_id(&hide_source_, g_source_remove);
    hide_source_ = g_timeout_add_seconds(shown_for_s, on_timeout_cb, this);
}

void in_window_notice::hide() {
    g_clear_handle_id(&hide_source_, g_source_remove);
    if (bar_) gtk_widget_hide(bar_);
}

gboolean in_window_notice::on_timeout_cb(gpointer self) {
    auto* n = static_cast<in_window_notice*>(self);
    // With the id at zero, hide() skips g_source_remove and the return value alone ends the
    // source.
    n->hide_source_ = 0;  // this source ends when the callback returns
    n->hide();
    return G_SOURCE_REMOVE;
}

void in_window_notice::on_close_cb(GtkButton*, gpointer self) { static_cast<in_window_notice*>(self)->hide(); }

void in_window_notice::on_bar_destroy_cb(GtkWidget*, gpointer self) {
    auto* n = static_cast<in_window_notice*>(self);
    g_clear_handle_id(&n->hide_source_, g_source_remove);
    n->bar_ = nullptr;
    n->label_ = nullptr;
}

}  // namespace zuvo::fw::gtk
