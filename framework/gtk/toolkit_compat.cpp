#include "framework/gtk/toolkit_compat.h"

namespace zuvo::fw::gtk {

// GTK sends a move or resize of a shown window to the window manager only at its next layout pass,
// while a maximise or full-screen request goes out at once. Sending the pending geometry first
// makes it the normal geometry the window manager returns to when that state ends.
// Can go when the toolkit flushes pending geometry before a state request (GTK 3.24 does not).
void send_pending_geometry(GtkWidget* window) { gtk_container_check_resize(GTK_CONTAINER(window)); }

// A widget template names its children's types, and GTK looks a type it has not registered yet up
// by its get_type function's name in the program's global scope; the GUI stack is loaded into a
// module's own scope, so the lookup fails and GTK registers every type it has (most of its code
// paged in, about 0.8 MiB). The tooltip, which every page can show, is the template a window
// meets: its types are registered here first. Loading the GUI module globally instead would
// slow the loading of every later library, the GL driver's among them.
// Can go with a toolkit that resolves template types without the global scope (GTK 3.24 does not).
void register_tooltip_types() {
    g_type_ensure(GTK_TYPE_BOX);
    g_type_ensure(GTK_TYPE_IMAGE);
    g_type_ensure(GTK_TYPE_LABEL);
}

// WebKitGTK reports only the Meta modifier as a key event's metaKey, so the Super (Windows) key
// would stay invisible to page scripts; pages see it as Meta, as on other platforms.
// Can go when the web engine sets metaKey for Super itself (WebKitGTK 2.50 does not).
gboolean super_as_meta_cb(GtkWidget*, GdkEventKey* event, gpointer) {
    if (event->state & GDK_SUPER_MASK) event->state = static_cast<GdkModifierType>(event->state | GDK_META_MASK);
    return FALSE;
}

}  // namespace zuvo::fw::gtk
