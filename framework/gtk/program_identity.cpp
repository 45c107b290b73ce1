#include "framework/gtk/program_identity.h"

#include <gdk/gdk.h>
#include <glib.h>

namespace zuvo::fw::gtk {

void set_program_identity(const std::string& identifier) {
    // The instance part of WM_CLASS and the Wayland app id come from the program name; GDK would
    // otherwise derive the class part from it with a capital first letter.
    g_set_prgname(identifier.c_str());
    gdk_set_program_class(identifier.c_str());
}

}  // namespace zuvo::fw::gtk
