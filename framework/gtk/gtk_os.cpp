#include "framework/gtk/gtk_os.h"

#include <gio/gio.h>
#include <glib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "framework/posix/runtime_folder.h"
#include "support/text/ascii_case.h"
#include "support/text/windows_command_line.h"

extern char** environ;

namespace zuvo::fw::gtk {

namespace {

struct gerror_deleter {
    void operator()(GError* e) const { g_error_free(e); }
};
using gerror_ptr = std::unique_ptr<GError, gerror_deleter>;

struct keyfile_deleter {
    void operator()(GKeyFile* k) const { g_key_file_unref(k); }
};

// The Exec key's quoting: a path with reserved characters goes in double quotes, inside which ",
// `, $ and \ take a backslash; % is always doubled. A plain path stays unquoted, because the
// generic xdg-open of desktops without an environment of their own cannot run a quoted program.
std::string quote_exec_argument(const std::string& path) {
    const bool reserved = path.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
    std::string quoted = reserved ? "\"" : "";
    for (char c : path) {
        if (reserved && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted.push_back('\\');
        if (c == '%') quoted.push_back('%');
        quoted.push_back(c);
    }
    return reserved ? quoted + "\"" : quoted;
}

result<void> save_keyfile(GKeyFile* file, const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    GError* raw = nullptr;
    if (!g_key_file_save_to_file(file, path.c_str(), &raw)) {
        gerror_ptr e(raw);
        return fail(e->message);
    }
    return {};
}

// An installer named like the Windows system msiexec is looked up on PATH as "msiexec".
std::string resolve_installer(const std::string& file) {
    // Both separators count, so C:\Windows\System32\msiexec.exe is cut after index 19 and leaves
    // msiexec.exe.
    const auto base = file.substr(file.find_last_of("\\/") == std::string::npos ? 0 : file.find_last_of("\\/") + 1);
    if (!text::equals_ignoring_ascii_case(base, "msiexec.exe")) return file;
    gchar* found = g_find_program_in_path("msiexec");
    // Empty means nothing was found on PATH; launch_installer turns that into its failure.
    std::string resolved = found ? found : "";
    g_free(found);
    return resolved;
}

}  // namespace

result<void> gtk_os::open_with_default_handler(const std::string& target) {
    std::string uri = target;
    // An existing folder goes to the file manager.
    std::error_code ec;
    // With an error code the check does not throw, and a target such as a web address is simply no
    // directory and goes on unchanged.
    if (std::filesystem::is_directory(target, ec)) {
        gchar* folder_uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
        if (folder_uri) uri = folder_uri;
        g_free(folder_uri);
    }
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) {
        // GLib hands over ownership of the error, so the holder frees it once the message has been
        // used.
        gerror_ptr e(raw);
        return fail(e ? e->message : "no handler");
    }
    return {};
}

result<std::filesystem::path> gtk_os::roaming_data_home() const {
    // The string belongs to GLib and must not be freed; the path returned is a copy.
    const char* folder = g_get_user_config_dir();
    if (!folder || !*folder) return fail("the user configuration folder cannot be named");
    return std::filesystem::path(folder);
}

result<std::filesystem::path> gtk_os::local_data_home() const {
    const char* folder = g_get_user_data_dir();
    if (!folder || !*folder) return fail("the user data folder cannot be named");
    return std::filesystem::path(folder);
}

std::filesystem::path gtk_os::temp_folder() const {
    std::filesystem::path folder = g_get_tmp_dir();
    // The environment may name a relative folder; it is resolved against the working directory at
    // the time of this call.
    if (folder.is_relative()) folder = std::filesystem::absolute(folder);
    return folder;
}

result<std::filesystem::path> gtk_os::session_runtime_folder() const { return posix::runtime_folder(); }

result<std::filesystem::path> gtk_os::current_executable() const {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return fail("cannot determine the program's path: " + ec.message());
    return path;
}

result<void> gtk_os::register_url_scheme(const std::string& identifier, const std::string& scheme,
                                         const std::filesystem::path& program) {
    const std::string entry_name = identifier + "-" + scheme + ".desktop";
    const std::string mime_type = "x-scheme-handler/" + scheme;

    std::unique_ptr<GKeyFile, keyfile_deleter> entry(g_key_file_new());
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_TYPE, "Application");
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_NAME, ("URL:" + identifier + " protocol").c_str());
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_EXEC,
                          (quote_exec_argument(program.string()) + " %u").c_str());
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_MIME_TYPE, (mime_type + ";").c_str());
    g_key_file_set_boolean(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY, TRUE);
    g_key_file_set_boolean(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
    if (auto saved = save_keyfile(entry.get(), std::filesystem::path(g_get_user_data_dir()) / "applications" / entry_name);
        !saved)
        return saved;

    // Make it the default handler in the user's mimeapps.list, keeping every other line.
    const auto mimeapps = std::filesystem::path(g_get_user_config_dir()) / "mimeapps.list";
    std::unique_ptr<GKeyFile, keyfile_deleter> associations(g_key_file_new());
    g_key_file_load_from_file(associations.get(), mimeapps.c_str(),
                              GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), nullptr);
    g_key_file_set_string(associations.get(), "Default Applications", mime_type.c_str(), entry_name.c_str());
    return save_keyfile(associations.get(), mimeapps);
}

result<void> gtk_os::launch_installer(const std::string& file, const std::string& parameters) {
    const std::string program = resolve_installer(file);
    if (program.empty()) return fail("no application is associated with the installer");
    // The parameters come as one Windows-style command line, while posix_spawn needs separate
    // arguments, with the program itself first.
    std::vector<std::string> arguments = text::split_windows_command_line(parameters);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    // These pointers lead into the strings of `arguments`, which must not change from here until
    // the spawn.
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn does not search PATH and returns the error number itself instead of setting
    // errno. Success means the installer was started, not that it finished.
    const int failed = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0) return fail(g_strerror(failed));
    return {};
}

}  // namespace zuvo::fw::gtk
