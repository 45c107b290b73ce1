#pragma once
// Replacing a file's content so that a crash at any moment leaves either the old or the new
// content, never a mix or an empty file.
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "support/result.h"

namespace zuvo::files {

// Writes `bytes` to a fresh temporary file beside `target` (same folder, so the rename cannot cross
// file systems), flushes it to the disk, then renames it over `target`. The folder must exist. On
// failure the temporary file is removed and `target` is left as it was.
result<void> replace_file_contents(const std::filesystem::path& target, std::string_view bytes);

// Removes the temporary files a replacement of `target` left behind when the process was killed
// before its rename: regular files named as the target plus "." and six letters or digits. Other
// files are left alone. Returns how many were removed.
std::size_t remove_leftover_temporaries(const std::filesystem::path& target);

}  // namespace zuvo::files
