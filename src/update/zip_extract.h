#pragma once
// Unpacking an update archive into the work folder, and finding the installer in it.
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace zuvo::update {

inline constexpr const char* installer_not_in_archive_message = "binary for the current target not found in the archive";

// The entry name as relative path components, or why it may not be written: absolute names,
// ".." components, drive letters or other ':', characters Windows forbids in names, device names
// (CON, NUL, COM1, ...), and components Windows would silently rename (a trailing dot or space)
// are refused. '\' separates components as '/' does.
result<std::vector<std::string>> safe_entry_components(std::string_view entry_name);

// Every entry of the archive written under `folder` by its name. All names, and the sizes the
// entries declare (together at most `max_unpacked_bytes`), are checked before anything is written
// or allocated, so a refused archive writes nothing.
result<void> extract_archive(std::string_view archive_bytes, const std::filesystem::path& folder,
                             std::size_t max_unpacked_bytes);

// The first regular file at the folder's top level, in the order the file system lists it, whose
// extension is exactly "exe" or "msi".
result<std::filesystem::path> find_installer(const std::filesystem::path& folder);

}  // namespace zuvo::update
