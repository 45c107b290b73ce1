#pragma once
// Folders and files only this user may reach, made so that nothing already there (a folder of the
// same name, a planted link) is ever taken for the new one.
#include <filesystem>
#include <string_view>

#include "support/result.h"

namespace zuvo::files {

enum class folder_creation { created, existed };

// Creates `folder` with mode 0700; a name that exists (of any kind) is reported, not reused.
result<folder_creation> create_private_folder(const std::filesystem::path& folder);

// Creates each component of `relative` below `root` that is missing, with mode 0700. A component
// that exists must be a real folder, never a link leading elsewhere.
result<void> create_folders_below(const std::filesystem::path& root, const std::filesystem::path& relative);

// Writes `bytes` to a file that must not exist yet (a link of that name is refused too). The file
// gets mode 0700: executable by the user, since installers are started from such files.
result<void> write_new_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zuvo::files
