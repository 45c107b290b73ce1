#pragma once
// Reading a small file that something else may have put in place of the expected one: only a
// regular file is read (a FIFO or a device is refused without waiting on it or reading from it),
// and never more than a bound.
#include <cstddef>
#include <filesystem>
#include <string>

#include "support/result.h"

namespace zuvo::files {

// The whole content of the regular file at `path` (a symbolic link is followed), or an error for
// anything else, and for a file longer than `limit` bytes.
result<std::string> read_small_regular_file(const std::filesystem::path& path, std::size_t limit);

}  // namespace zuvo::files
