#include "framework/posix/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zuvo::fw::posix {

result<std::filesystem::path> runtime_folder() {
    if (const char* folder = std::getenv("XDG_RUNTIME_DIR"); folder && *folder) return std::filesystem::path(folder);
    const std::filesystem::path fallback = "/tmp/zuvo-runtime-" + std::to_string(::getuid());
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return fail("cannot create " + fallback.string() + ": " + std::strerror(errno));
    struct stat info {};
    if (::lstat(fallback.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
        return fail(fallback.string() + " is not a private folder of this user");
    return fallback;
}

}  // namespace zuvo::fw::posix
