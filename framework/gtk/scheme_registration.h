#pragma once
// The per-user XDG registration of a link scheme: a desktop entry named after the program's
// identifier (so that docks match it with the window's app id), its icons in the user's hicolor
// theme, and the default handler in the user's mimeapps.list. Every file is written only when
// its content changed. Where the system has a packaged entry of the same identifier for the
// scheme, that entry is the handler and no per-user entry is kept to hide it. The entry names
// the program as entry_program.h says (through a link where its path holds a '%').
#include <filesystem>
#include <string>
#include <vector>

#include "framework/os_services.h"
#include "support/result.h"

namespace zuvo::fw::gtk {

struct scheme_registration {
    std::string identifier;
    std::string scheme;
    std::filesystem::path program;
    std::string display_name;
    std::vector<program_icon> icons;
};

// The XDG folders a registration reads and writes.
struct xdg_folders {
    std::filesystem::path data_home;
    std::filesystem::path config_home;
    std::vector<std::filesystem::path> system_data;
};

xdg_folders current_xdg_folders();

result<void> register_scheme_for_user(const scheme_registration& registration, const xdg_folders& folders);

}  // namespace zuvo::fw::gtk
