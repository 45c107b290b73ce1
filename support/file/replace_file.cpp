#include "support/file/replace_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace zuvo::files {
namespace {

// mkostemp's pattern: the six X become letters and digits.
constexpr std::string_view temporary_suffix = ".XXXXXX";  // temporary_suffix_length characters

// Must be called straight after the failing call, since it reads errno.
error system_failure(const std::string& what) { return fail(what + ": " + std::strerror(errno)); }

result<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return system_failure("write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Makes the rename itself durable. The new content is already in place when this runs, so a
// failure here is not worth reporting.
void sync_folder(const std::filesystem::path& folder) {
    // An empty path comes from a target that is a bare file name, which lies in the current
    // folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

result<void> replace_file_contents(const std::filesystem::path& target, std::string_view bytes) {
    if (target.filename().empty()) return fail("no file name in " + target.string());
    std::string temporary = (target.parent_path() / (target.filename().string() + std::string(temporary_suffix))).string();
    // The X are overwritten in place, so temporary holds the real name from here on. The file is
    // created with mode 0600, and the target has that mode after the rename.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return system_failure("cannot create a temporary file beside " + target.string());

    auto written = write_all(fd, bytes);
    if (written && ::fsync(fd) != 0) written = system_failure("fsync");
    // close() can report a delayed write error.
    if (::close(fd) != 0 && written) written = system_failure("close");
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0) written = system_failure("rename");
    if (!written) {
        ::unlink(temporary.c_str());
        return written;
    }
    sync_folder(target.parent_path());
    return {};
}

}  // namespace zuvo::files
