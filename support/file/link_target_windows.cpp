#include "support/file/link_target.h"

namespace zuvo::files {

// A symbolic link takes a privilege that Windows users do not have by default, and whose file a
// link leads to is not checked here: the file at `path` itself is replaced, never written through.
std::filesystem::path write_through_links(const std::filesystem::path& path) { return path; }

}  // namespace zuvo::files
