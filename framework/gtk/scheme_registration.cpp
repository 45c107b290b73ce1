#include "framework/gtk/scheme_registration.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <glib.h>

#include <algorithm>
#include <optional>

#include "framework/gtk/entry_program.h"
#include "support/text/desktop_entry_exec.h"

namespace zuvo::fw::gtk {

namespace {

// Marks a per-user entry as written by the program, so that it is never mistaken for the user's
// own override of a packaged entry.
constexpr const char* registration_marker = "X-Zuvo-Per-User-Registration";
constexpr const char* defaults_group = "Default Applications";

std::optional<std::string> read_file(const std::filesystem::path& path) {
    g_autofree gchar* bytes = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &bytes, &length, nullptr)) return std::nullopt;
    return std::string(bytes, length);
}

// Writes through a new file renamed into place (GLib flushes it first), and only when the bytes
// differ from what the caller read, so an unchanged registration costs no write and no disk flush.
result<void> write_if_changed(const std::filesystem::path& path, const std::optional<std::string>& current,
                              const std::string& content) {
    if (current == content) return {};
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    g_autoptr(GError) error = nullptr;
    if (!g_file_set_contents(path.c_str(), content.data(), static_cast<gssize>(content.size()), &error))
        return fail(error->message);
    return {};
}

std::string keyfile_text(GKeyFile* file) {
    g_autofree gchar* data = g_key_file_to_data(file, nullptr, nullptr);
    return data ? std::string(data) : std::string();
}

// The caller owns the key file; null when there is no text or it does not read as a key file.
GKeyFile* parse_keyfile(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    g_autoptr(GKeyFile) file = g_key_file_new();
    if (!g_key_file_load_from_data(file, text->data(), text->size(),
                                   GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), nullptr))
        return nullptr;
    return g_steal_pointer(&file);
}

bool is_our_entry(GKeyFile* entry) {
    return entry && g_key_file_get_boolean(entry, G_KEY_FILE_DESKTOP_GROUP, registration_marker, nullptr);
}

// A packaged entry counts when GIO would use it: present, not hidden, its TryExec program there,
// and declaring the scheme.
bool system_entry_handles(const xdg_folders& folders, const std::string& entry_name, const std::string& mime_type) {
    for (const auto& folder : folders.system_data) {
        const auto path = folder / "applications" / entry_name;
        // GIO indexes every installed entry and the MIME database before it reads one; without a
        // packaged entry there is nothing to ask it.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        g_autoptr(GDesktopAppInfo) info = g_desktop_app_info_new_from_filename(path.c_str());
        if (!info) continue;
        bool handles = false;
        if (!g_desktop_app_info_get_is_hidden(info)) {
            if (const char* const* types = g_app_info_get_supported_types(G_APP_INFO(info)))
                for (; *types && !handles; ++types) handles = mime_type == *types;
        }
        if (handles) return true;
    }
    return false;
}

std::filesystem::path icon_path(const xdg_folders& folders, const std::string& identifier, const program_icon& icon) {
    std::string size = std::to_string(icon.size_px) + "x" + std::to_string(icon.size_px);
    if (icon.scale > 1) size += "@" + std::to_string(icon.scale);
    return folders.data_home / "icons" / "hicolor" / size / "apps" / (identifier + ".png");
}

// Scheme types our entry declared before (for a program with several schemes), plus this one.
std::vector<std::string> declared_types(GKeyFile* entry, const std::string& mime_type) {
    std::vector<std::string> types;
    if (is_our_entry(entry)) {
        gsize count = 0;
        g_auto(GStrv) listed = g_key_file_get_string_list(entry, G_KEY_FILE_DESKTOP_GROUP,
                                                          G_KEY_FILE_DESKTOP_KEY_MIME_TYPE, &count, nullptr);
        for (gsize i = 0; i < count; ++i)
            if (g_str_has_prefix(listed[i], "x-scheme-handler/")) types.emplace_back(listed[i]);
    }
    if (std::find(types.begin(), types.end(), mime_type) == types.end()) types.push_back(mime_type);
    return types;
}

result<std::string> entry_text(const scheme_registration& r, const std::filesystem::path& program,
                               const std::vector<std::string>& types) {
    auto exec = text::desktop_exec_argument(program.string());
    if (!exec) return exec.failure();
    g_autoptr(GKeyFile) entry = g_key_file_new();
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_TYPE, "Application");
    g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_NAME,
                          (r.display_name.empty() ? r.identifier : r.display_name).c_str());
    g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_EXEC, (*exec + " %u").c_str());
    // Once the program's file is gone, desktops pass over the entry (to a packaged one, if any).
    g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, program.c_str());
    if (!r.icons.empty()) g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_ICON, r.identifier.c_str());
    std::vector<const gchar*> listed;
    for (const auto& type : types) listed.push_back(type.c_str());
    g_key_file_set_string_list(entry, group, G_KEY_FILE_DESKTOP_KEY_MIME_TYPE, listed.data(), listed.size());
    g_key_file_set_boolean(entry, group, G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY, TRUE);
    g_key_file_set_boolean(entry, group, G_KEY_FILE_DESKTOP_KEY_STARTUP_NOTIFY, TRUE);
    g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_STARTUP_WM_CLASS, r.identifier.c_str());
    g_key_file_set_boolean(entry, group, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
    g_key_file_set_boolean(entry, group, registration_marker, TRUE);
    return keyfile_text(entry);
}

// Makes `entry_name` the default for the type in mimeapps.list, keeping every other line.
result<void> set_default_handler(const xdg_folders& folders, const std::string& mime_type, const std::string& entry_name) {
    const auto mimeapps = folders.config_home / "mimeapps.list";
    const auto current_text = read_file(mimeapps);
    g_autoptr(GKeyFile) associations = parse_keyfile(current_text);
    if (!associations) {
        // A file that does not read as a key file is the user's: it is not replaced.
        if (current_text) return fail(mimeapps.string() + " does not read as a key file");
        associations = g_key_file_new();
    }
    g_autofree gchar* current = g_key_file_get_string(associations, defaults_group, mime_type.c_str(), nullptr);
    if (current && (entry_name == current || entry_name + ";" == current)) return {};
    g_key_file_set_string(associations, defaults_group, mime_type.c_str(), entry_name.c_str());
    return write_if_changed(mimeapps, current_text, keyfile_text(associations));
}

void remove_file(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

xdg_folders current_xdg_folders() {
    xdg_folders folders{g_get_user_data_dir(), g_get_user_config_dir(), {}};
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir) folders.system_data.emplace_back(*dir);
    return folders;
}

result<void> register_scheme_for_user(const scheme_registration& r, const xdg_folders& folders) {
    const std::string entry_name = r.identifier + ".desktop";
    const std::string mime_type = "x-scheme-handler/" + r.scheme;
    const auto applications = folders.data_home / "applications";
    const auto entry_path = applications / entry_name;

    // Earlier versions named the entry after the identifier and the scheme.
    remove_file(applications / (r.identifier + "-" + r.scheme + ".desktop"));

    // Our entry as it stands, read once: what it declared, and whether it needs writing.
    const auto current_entry = read_file(entry_path);
    g_autoptr(GKeyFile) entry = parse_keyfile(current_entry);
    if (system_entry_handles(folders, entry_name, mime_type)) {
        // The package's entry handles the scheme: a per-user entry of ours would only hide it.
        if (is_our_entry(entry)) remove_file(entry_path);
    } else {
        for (const auto& icon : r.icons) {
            const auto path = icon_path(folders, r.identifier, icon);
            if (auto written = write_if_changed(path, read_file(path), icon.png); !written) return written;
        }
        auto program = entry_program(folders.data_home, r.identifier, r.program);
        if (!program) return program.failure();
        auto text = entry_text(r, *program, declared_types(entry, mime_type));
        if (!text) return text.failure();
        if (auto written = write_if_changed(entry_path, current_entry, *text); !written) return written;
    }
    return set_default_handler(folders, mime_type, entry_name);
}

}  // namespace zuvo::fw::gtk
