/*
 * Finds a folder that only this user may enter by trying candidates in order, each put through the
 * same check; a bad first one is passed over silently, while a bad fallback is the final error.
 */
#include "framework/posix/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zuvo::fw::posix {

namespace {

// A relative TMPDIR is passed over, as it would name a different folder for each working folder.
std::filesystem::path temporary_folder() {
    if (const char* folder = std::getenv("TMPDIR"); folder && folder[0] == '/') return folder;
    return "/tmp";
}

}  // namespace

result<void> check_private_folder(const std::filesystem::path& folder) {
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and the next test could not see one.
    if (::lstat(folder.c_str(), &info) != 0) return fail("cannot read " + folder.string() + ": " + std::strerror(errno));
    if (S_ISLNK(info.st_mode)) return fail(folder.string() + " is a symbolic link");
    if (!S_ISDIR(info.st_mode)) return fail(folder.string() + " is not a folder");
    if (info.st_uid != ::getuid()) return fail(folder.string() + " belongs to another user");
    // The match is exact: 0755 is refused for being too open, 0500 for lacking the write right.
    if ((info.st_mode & 0777) != 0700) return fail(folder.string() + " is not of mode 0700");
    return {};
}

result<std::filesystem::path> runtime_folder() {
    if (const char* folder = std::getenv("XDG_RUNTIME_DIR"); folder && folder[0] == '/')
        if (check_private_folder(folder)) return std::filesystem::path(folder);
    const std::filesystem::path fallback = temporary_folder() / ("zuvo-runtime-" + std::to_string(::getuid()));
    // EEXIST is accepted because an earlier start may have made the folder; the check below
    // decides whether it can be used.
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return fail("cannot create " + fallback.string() + ": " + std::strerror(errno));
    if (auto checked = check_private_folder(fallback); !checked) return checked.failure();
    return fallback;
}

}  // namespace zuvo::fw::posix
