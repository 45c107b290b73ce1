#pragma once
// The single-instance lock: an exclusive flock on a file in the runtime folder. The kernel drops
// it when the holding process dies, so a crashed copy never blocks the next start.
#include <filesystem>
#include <optional>

#include "support/result.h"

namespace zuvo::fw::posix {

class instance_lock {
public:
    // Nothing when another process holds the lock; an error when the file cannot be opened.
    static result<std::optional<instance_lock>> try_acquire(const std::filesystem::path& path);

    instance_lock(instance_lock&& other) noexcept;
    instance_lock& operator=(instance_lock&& other) noexcept;
    instance_lock(const instance_lock&) = delete;
    instance_lock& operator=(const instance_lock&) = delete;
    ~instance_lock();

    void release();

private:
    explicit instance_lock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace zuvo::fw::posix
