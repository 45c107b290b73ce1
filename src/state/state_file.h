#pragma once
// The window state file: a JSON object from window label to window record.
//
// The reader is strict: every record needs all ten keys exactly once, each of its own type and in
// range (sizes unsigned 32-bit, positions signed 32-bit, integers only, booleans for the flags);
// other keys are ignored. Anything else fails the whole file. The writer always produces the same
// layout: two-space indentation, record keys in a fixed order, no line break after the last brace.
#include <filesystem>
#include <string>
#include <string_view>

#include "src/state/window_record.h"
#include "support/result.h"

namespace zuvo::state {

inline constexpr std::string_view state_file_name = ".window-state.json";

result<record_cache> parse_window_state(std::string_view text);
std::string serialize_window_state(const record_cache& records);

// Reads and parses the file; a missing, unreadable or invalid file is an error.
result<record_cache> read_state_file(const std::filesystem::path& file);
// Replaces the file's content with the serialised records; the folder must exist. A crash at
// any point leaves either the old or the new file in place.
result<void> write_state_file(const std::filesystem::path& file, const record_cache& records);

}  // namespace zuvo::state
