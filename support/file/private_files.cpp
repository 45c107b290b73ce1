/*
 * Creates folders and files by letting mkdir and open themselves decide whether a name was free,
 * so no other process can take the name between a check and the creation. Failures come back as
 * text with the path and the system's reason.
 */
#include "support/file/private_files.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuvo::files {
namespace {

std::string system_error_text(const std::string& what, int code) { return what + ": " + std::strerror(code); }

}  // namespace

result<folder_creation> create_private_folder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) return folder_creation::created;
    if (errno == EEXIST) return folder_creation::existed;
    return fail(system_error_text("cannot create " + folder.string(), errno));
}

result<void> create_folders_below(const std::filesystem::path& root, const std::filesystem::path& relative) {
    std::filesystem::path at = root;
    for (const auto& part : relative) {
        at /= part;
        if (auto made = create_private_folder(at); !made) return made.failure();
        struct stat info {};
        // lstat describes a link itself, so a link to a folder fails this test, where stat would
        // accept it.
        if (::lstat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return fail("cannot create " + at.string() + ": not a folder");
        }
    }
    return {};
}

result<void> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) return fail(system_error_text("cannot create " + path.string(), errno));
    std::size_t written = 0;
    while (written < bytes.size()) {
        // One call may take fewer bytes than offered, so the next pass goes on from written.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close can overwrite errno.
            const int code = errno;
            ::close(fd);
            return fail(system_error_text("cannot write " + path.string(), code));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return fail(system_error_text("cannot write " + path.string(), errno));
    return {};
}

}  // namespace zuvo::files
