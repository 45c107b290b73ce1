#pragma once
// What the small program hands to the GUI module once this process has become the running copy: the
// assembled configuration, the process's arguments and the single-instance lock.
#include <memory>
#include <string>
#include <vector>

#include "framework/process_services.h"
#include "src/config/configuration.h"

namespace zuvo::lib {

struct launch {
    config::configuration configuration;
    std::vector<std::string> arguments;     // program path first, as the bytes were given
    std::unique_ptr<fw::instance_lock> lock;  // held: this process is the running copy
};

// Name of the GUI module's entry point, `void zuvo_gui_main(launch&)`, which never returns.
inline constexpr const char* gui_entry_symbol = "zuvo_gui_main";
#if defined(_WIN32)
// This build has no GUI stack to keep out of a second copy: the GUI entry is in the program's own file.
inline constexpr const char* gui_module_file = "";
#else
inline constexpr const char* gui_module_file = "libzuvo-desktop-gui.so";
#endif

}  // namespace zuvo::lib
