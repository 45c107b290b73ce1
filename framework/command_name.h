#pragma once
// The form of a host command's name, such as "plugin:window|start_dragging": ASCII letters,
// digits and "_", "-", ":", "|", at most a few hundred bytes. A page's call whose name has any
// other byte (a NUL and more after it, a space, a line break, a non-ASCII letter) names no
// command, whatever a prefix of it would match.
#include <cstddef>
#include <string_view>

namespace zuvo::fw {

inline constexpr std::size_t longest_command_name = 256;
inline constexpr std::string_view not_a_command_name = "Command name not allowed";

bool is_command_name(std::string_view name);

}  // namespace zuvo::fw
