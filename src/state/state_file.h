#pragma once
// The window state file: a JSON object from window label to window record.
//
// The reader is strict: every record needs all ten keys exactly once, each of its own type and in
// range (sizes unsigned 32-bit, positions signed 32-bit, integers only, booleans for the flags);
// other keys are ignored. Anything else fails the whole file. The writer always produces the same
// layout: two-space indentation, record keys in a fixed order, no line break after the last brace.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "src/state/window_record.h"
#include "support/result.h"

namespace zuvo::state {

inline constexpr std::string_view state_file_name = ".window-state.json";
// A record takes a few hundred bytes; a file much longer than any real one is invalid, unread.
inline constexpr std::size_t longest_state_file = 64 * 1024;

result<record_cache> parse_window_state(std::string_view text);
std::string serialize_window_state(const record_cache& records);

// Reads and parses the file; a missing, unreadable or invalid file is an error, and so is
// anything but a regular file (a FIFO or a device is not waited on) and a file longer than
// `longest_state_file`.
result<record_cache> read_state_file(const std::filesystem::path& file);
// Replaces the file's content with the serialised records; the folder must exist. A crash at
// any point leaves either the old or the new file in place. A symbolic link to a regular file
// of this user is written through: the replacement happens beside the file it leads to.
result<void> write_state_file(const std::filesystem::path& file, const record_cache& records);

}  // namespace zuvo::state
