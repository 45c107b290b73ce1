/*
 * Accepts a name only when it has 1 to 256 bytes, all from a fixed ASCII set: 256 letters pass,
 * 257 fail.
 */
#include "framework/command_name.h"

#include <algorithm>

namespace zuvo::fw {
namespace {

bool is_name_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '|';
}

}  // namespace

bool is_command_name(std::string_view name) {
    return !name.empty() && name.size() <= longest_command_name && std::all_of(name.begin(), name.end(), is_name_byte);
}

}  // namespace zuvo::fw
