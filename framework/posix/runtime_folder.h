#pragma once
// The per-user, per-session runtime folder that holds the single-instance lock and hand-over
// channel. Whoever can write there can answer a second copy, so only a folder of this user's
// alone is used.
#include <filesystem>

#include "support/result.h"

namespace zuvo::fw::posix {

// Whether `folder` itself (not a symlink to it) is a folder owned by this user with mode 0700,
// as the XDG base directory rules ask of the runtime folder; the error says what is wrong.
result<void> check_private_folder(const std::filesystem::path& folder);

// $XDG_RUNTIME_DIR when set and private; otherwise "zuvo-runtime-<uid>" in the temporary folder
// ($TMPDIR, else /tmp), created with mode 0700 and checked the same way.
result<std::filesystem::path> runtime_folder();

}  // namespace zuvo::fw::posix
