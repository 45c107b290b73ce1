#pragma once
// The fresh folder an installer is written to: "<product>-<version>-updater-" and six random
// letters and digits, inside the user's temporary folder.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "support/file/private_files.h"
#include "support/result.h"

namespace zuvo::update {

inline constexpr int work_folder_max_draws = 65536;
inline constexpr std::size_t work_folder_random_chars = 6;

// Six characters from A-Z, a-z and 0-9, uniformly.
std::string draw_random_suffix();

// Creates the folder (never reusing one that exists: a taken name is drawn again, up to
// work_folder_max_draws draws in all). `temp_folder` is made absolute first.
result<std::filesystem::path> create_work_folder(const std::filesystem::path& temp_folder, std::string_view product_name,
                                                 std::string_view version,
                                                 const std::function<std::string()>& draw_suffix = draw_random_suffix);

// Installers and unpacked files are written only as new files.
using files::write_new_file;

}  // namespace zuvo::update
