#include "framework/gtk/gio_os.h"

#include <gio/gio.h>
#include <glib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/gtk/scheme_registration.h"
#include "support/text/ascii_case.h"
#include "support/text/windows_command_line.h"

extern char** environ;

namespace zuvo::fw::gtk {

namespace {

// An installer named like the Windows system msiexec is looked up on PATH as "msiexec".
std::string resolve_installer(const std::string& file) {
    const auto base = file.substr(file.find_last_of("\\/") == std::string::npos ? 0 : file.find_last_of("\\/") + 1);
    if (!text::equals_ignoring_ascii_case(base, "msiexec.exe")) return file;
    g_autofree gchar* found = g_find_program_in_path("msiexec");
    return found ? found : "";
}

}  // namespace

result<void> gio_os::open_with_default_handler(const std::string& target) {
    std::string uri = target;
    // An existing folder goes to the file manager.
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec)) {
        g_autofree gchar* folder_uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
        if (folder_uri) uri = folder_uri;
    }
    g_autoptr(GError) error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return fail(error ? error->message : "no handler");
    return {};
}

bool gio_os::has_default_handler(const std::string& scheme) const {
    g_autoptr(GAppInfo) handler = g_app_info_get_default_for_uri_scheme(scheme.c_str());
    return handler != nullptr;
}

result<std::filesystem::path> gio_os::roaming_data_home() const {
    const char* folder = g_get_user_config_dir();
    if (!folder || !*folder) return fail("the user configuration folder cannot be named");
    return std::filesystem::path(folder);
}

result<std::filesystem::path> gio_os::local_data_home() const {
    const char* folder = g_get_user_data_dir();
    if (!folder || !*folder) return fail("the user data folder cannot be named");
    return std::filesystem::path(folder);
}

std::filesystem::path gio_os::temp_folder() const {
    std::filesystem::path folder = g_get_tmp_dir();
    if (folder.is_relative()) folder = std::filesystem::absolute(folder);
    return folder;
}


result<std::filesystem::path> gio_os::current_executable() const {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return fail("cannot determine the program's path: " + ec.message());
    return path;
}

void gio_os::describe_program(const std::string& display_name, const std::vector<program_icon>& icons) {
    display_name_ = display_name;
    icons_ = icons;
}

result<void> gio_os::register_url_scheme(const std::string& identifier, const std::string& scheme,
                                         const std::filesystem::path& program) {
    return register_scheme_for_user({identifier, scheme, program, display_name_, icons_}, current_xdg_folders());
}

result<void> gio_os::launch_installer(const std::string& file, const std::string& parameters) {
    const std::string program = resolve_installer(file);
    if (program.empty()) return fail("no application is associated with the installer");
    std::vector<std::string> arguments = text::split_windows_command_line(parameters);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0) return fail(g_strerror(failed));
    return {};
}

}  // namespace zuvo::fw::gtk
