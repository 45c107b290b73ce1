#pragma once
// The single-instance lock on Windows: a named mutex in the logon session's namespace, created
// with initial ownership, and the message window that second copies hand over to. Windows closes
// both when the holding process dies, so a crashed copy never blocks the next start.
#include <optional>
#include <string>

#include "framework/win32/message_window.h"
#include "support/result.h"

namespace zuvo::fw::win32 {

struct instance_names {
    std::wstring mutex;
    std::wstring window_class;
    std::wstring window_title;
};

class instance_lock {
public:
    // Nothing when another copy holds the mutex; an error when it cannot be created at all.
    static result<std::optional<instance_lock>> try_acquire(const instance_names& names);

    instance_lock(instance_lock&& other) noexcept;
    instance_lock& operator=(instance_lock&& other) noexcept;
    instance_lock(const instance_lock&) = delete;
    instance_lock& operator=(const instance_lock&) = delete;
    ~instance_lock();

    // Creates the message window; each hand-over reaches `deliver` on this thread.
    result<void> open_message_window(message_delivery deliver);

    // Releases the mutex, closes its handle and destroys the message window, in this order.
    void release();

private:
    instance_lock(void* mutex, instance_names names) : mutex_(mutex), names_(std::move(names)) {}
    void* mutex_ = nullptr;
    void* window_ = nullptr;
    instance_names names_;
};

}  // namespace zuvo::fw::win32
