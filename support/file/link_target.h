#pragma once
// Where a file kept behind symbolic links (a dotfiles folder, say) is really written.
#include <filesystem>

namespace zuvo::files {

// The file that the chain of symbolic links starting at `path` ends at, when that file is a
// regular file of this user; otherwise `path` itself, so a link that leads nowhere, loops, or
// leads to a device, a FIFO or another user's file is replaced rather than written through.
std::filesystem::path write_through_links(const std::filesystem::path& path);

}  // namespace zuvo::files
