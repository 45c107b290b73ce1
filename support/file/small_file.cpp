#include "support/file/small_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuvo::files {
namespace {

error system_failure(const std::string& what) { return fail(what + ": " + std::strerror(errno)); }

class file_descriptor {
public:
    explicit file_descriptor(int fd) : fd_(fd) {}
    ~file_descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

result<std::string> read_small_regular_file(const std::filesystem::path& path, std::size_t limit) {
    // The kind is checked before the open, so that no device is ever opened (an open can have
    // effects of its own); O_NONBLOCK keeps a FIFO put in place in between from blocking the open,
    // and fstat then checks what was really opened.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) return system_failure("cannot read " + path.string());
    if (!S_ISREG(named.st_mode)) return fail(path.string() + " is not a regular file");
    const file_descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return system_failure("cannot open " + path.string());
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) return system_failure("cannot read " + path.string());
    if (!S_ISREG(opened.st_mode)) return fail(path.string() + " is not a regular file");
    if (opened.st_size < 0 || static_cast<std::uintmax_t>(opened.st_size) > limit)
        return fail(path.string() + " is longer than " + std::to_string(limit) + " bytes");

    // The size can change while it is read: reading stops one byte past the bound in any case.
    std::string content(limit + 1, '\0');
    std::size_t length = 0;
    while (length < content.size()) {
        const ssize_t n = ::read(file.get(), content.data() + length, content.size() - length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return system_failure("cannot read " + path.string());
        }
        if (n == 0) break;
        length += static_cast<std::size_t>(n);
    }
    if (length > limit) return fail(path.string() + " is longer than " + std::to_string(limit) + " bytes");
    content.resize(length);
    return content;
}

}  // namespace zuvo::files
