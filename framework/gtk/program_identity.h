#pragma once
// The name desktops match the program's windows with: the X11 WM_CLASS and the Wayland app id.
#include <string>

namespace zuvo::fw::gtk {

// Makes both the identifier, which is also the name of the program's desktop entry, so docks and
// switchers show that entry's name and icon. Takes effect for windows created afterwards.
void set_program_identity(const std::string& identifier);

}  // namespace zuvo::fw::gtk
