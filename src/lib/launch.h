#pragma once
// What the small executable hands to the shell module once this process has become the running
// copy: the assembled configuration and the process's arguments.
#include <string>
#include <vector>

#include <optional>

#include "framework/posix/instance_lock.h"
#include "src/config/configuration.h"

namespace zuvo::lib {

struct launch {
    config::configuration configuration;
    std::vector<std::string> arguments;  // program path first, as the bytes were given
    std::optional<fw::posix::instance_lock> lock;  // held: this process is the running copy
};

// Name of the shell module's entry point, `void zuvo_shell_main(launch&)`, which never returns.
inline constexpr const char* shell_entry_symbol = "zuvo_shell_main";
inline constexpr const char* shell_module_file = "libzuvo-desktop-shell.so";

}  // namespace zuvo::lib
