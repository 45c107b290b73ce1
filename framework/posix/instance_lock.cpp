/*
 * Ties an flock to an open descriptor that one object owns at a time: try_acquire opens and locks
 * without waiting, a move leaves -1 behind, and release, which the destructor also runs, does
 * nothing once the descriptor is gone.
 */
#include "framework/posix/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zuvo::fw::posix {

result<std::optional<instance_lock>> instance_lock::try_acquire(const std::filesystem::path& path) {
    // O_CLOEXEC closes the descriptor when the process runs another program, so a restart by execv
    // does not carry the old lock along.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail("cannot open " + path.string() + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may change errno, so the reason is kept first. EWOULDBLOCK becomes an empty
        // success, not an error.
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK) return std::optional<instance_lock>();
        return fail("cannot lock " + path.string() + ": " + std::strerror(reason));
    }
    return std::optional<instance_lock>(instance_lock(fd));
}

instance_lock::instance_lock(instance_lock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

instance_lock& instance_lock::operator=(instance_lock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

instance_lock::~instance_lock() { release(); }

void instance_lock::release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace zuvo::fw::posix
