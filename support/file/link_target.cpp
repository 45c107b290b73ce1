/*
 * Follows a chain of symbolic links one lstat at a time, falling back to the starting path
 * whenever a step fails.
 */
#include "support/file/link_target.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zuvo::files {
namespace {

// The limit the kernel itself puts on a chain of links (ELOOP).
constexpr int longest_link_chain = 40;

}  // namespace

std::filesystem::path write_through_links(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    for (int hop = 0; hop <= longest_link_chain; ++hop) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0) return path;
        if (S_ISREG(info.st_mode)) return hop > 0 && info.st_uid == ::geteuid() ? at : path;
        if (!S_ISLNK(info.st_mode)) return path;
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec || next.empty()) return path;
        // A relative link text counts from the folder holding the link: /a/x pointing to d/y gives
        // /a/d/y.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return path;
}

}  // namespace zuvo::files
