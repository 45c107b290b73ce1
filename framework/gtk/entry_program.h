#pragma once
// The path a desktop entry names the program by. GIO looks for the program an Exec key names
// before it undoes the key's "%%" escapes, so it never starts a program whose path holds a '%';
// such a program is named through a link to it in the user's data folder,
// <data home>/<identifier>/program/, kept up to date at each registration. A program without a
// '%' is named as it is, and a link left from an earlier start is removed.
#include <filesystem>
#include <string>

#include "support/result.h"

namespace zuvo::fw::gtk {

result<std::filesystem::path> entry_program(const std::filesystem::path& data_home, const std::string& identifier,
                                            const std::filesystem::path& program);

}  // namespace zuvo::fw::gtk
