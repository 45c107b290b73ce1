#pragma once
// The per-user, per-session runtime folder ($XDG_RUNTIME_DIR, mode 0700) that holds the
// single-instance lock and hand-over channel.
#include <filesystem>

#include "support/result.h"

namespace zuvo::fw::posix {

// $XDG_RUNTIME_DIR when set; otherwise a folder of this user's own under the temporary folder,
// created with mode 0700 and refused when someone else owns it.
result<std::filesystem::path> runtime_folder();

}  // namespace zuvo::fw::posix
