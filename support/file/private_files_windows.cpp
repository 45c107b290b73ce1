#include "support/file/private_files.h"

#include <windows.h>

#include "support/file/system_text_windows.h"

namespace zuvo::files {
namespace {

// A real folder: not a file, and not a junction or symbolic link that leads elsewhere.
bool is_real_folder(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace

// The folder takes the access rules of the one it is made in; the user's own folders (the
// temporary folder, the local application data) admit only the user and the system.
result<folder_creation> create_private_folder(const std::filesystem::path& folder) {
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return folder_creation::created;
    const DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS) return folder_creation::existed;
    return fail(system_failure_text("cannot create " + path_text(folder), code));
}

result<void> create_folders_below(const std::filesystem::path& root, const std::filesystem::path& relative) {
    std::filesystem::path at = root;
    for (const auto& part : relative) {
        at /= part;
        if (auto made = create_private_folder(at); !made) return made.failure();
        if (!is_real_folder(at)) return fail("cannot create " + path_text(at) + ": not a folder");
    }
    return {};
}

result<void> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    // CREATE_NEW fails for any name that exists, a link of that name included.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(system_failure_text("cannot create " + path_text(path), ::GetLastError()));
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            const DWORD code = ::GetLastError();
            ::CloseHandle(file);
            return fail(system_failure_text("cannot write " + path_text(path), code));
        }
        bytes.remove_prefix(written);
    }
    if (!::CloseHandle(file)) return fail(system_failure_text("cannot write " + path_text(path), ::GetLastError()));
    return {};
}

}  // namespace zuvo::files
