#pragma once
// Operating-system services the program needs, behind one interface so that a backend for another
// platform can be added without touching the program's logic.
#include <filesystem>
#include <string>
#include <vector>

#include "support/result.h"

namespace zuvo::fw {

// One image of the program's icon as a PNG file, drawn for `size_px` square at `scale` (2 for a
// double-density image of the same size).
struct program_icon {
    int size_px = 0;
    int scale = 1;
    std::string png;
};

class os_services {
public:
    virtual ~os_services() = default;

    // Hands a URL (or an existing folder) to the system's default handler; returns once accepted.
    virtual result<void> open_with_default_handler(const std::string& target) = 0;
    // Whether the system names a default handler for addresses of `scheme` ("https"); a backend
    // that cannot tell answers true.
    virtual bool has_default_handler(const std::string& scheme) const {
        (void)scheme;
        return true;
    }
    // The per-user roaming configuration and local data known folders (not joined with anything).
    virtual result<std::filesystem::path> roaming_data_home() const = 0;
    virtual result<std::filesystem::path> local_data_home() const = 0;
    virtual std::filesystem::path temp_folder() const = 0;
    // Full path of the running program's file.
    virtual result<std::filesystem::path> current_executable() const = 0;
    // Makes `program` the current user's handler of links of `scheme`.
    virtual result<void> register_url_scheme(const std::string& identifier, const std::string& scheme,
                                             const std::filesystem::path& program) = 0;
    // The name and icons that later scheme registrations show the program with. Backends whose
    // registration names the program file's own icon resource need neither.
    virtual void describe_program(const std::string& display_name, const std::vector<program_icon>& icons) {
        (void)display_name;
        (void)icons;
    }
    // Starts an installer file with a Windows-style parameter line; returns once it has started.
    virtual result<void> launch_installer(const std::string& file, const std::string& parameters) = 0;
};

}  // namespace zuvo::fw
