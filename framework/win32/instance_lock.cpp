/*
 * Decides by a named mutex whether this process is the first copy, and ties the mutex and the
 * message window to one movable owner. Acquire first, then open the window on the resulting lock.
 * Release belongs on the thread that did both, because Windows lets only the owning thread release
 * a mutex and only the creating thread destroy a window.
 */
#include "framework/win32/instance_lock.h"

#include <windows.h>

#include <utility>

#include "framework/win32/wide_text.h"

namespace zuvo::fw::win32 {

result<std::optional<instance_lock>> instance_lock::try_acquire(const instance_names& names) {
    const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, names.mutex.c_str());
    const DWORD error = ::GetLastError();
    if (!mutex) return fail("cannot create the single-instance mutex: " + system_error_text(error));
    // CreateMutexW still returns a valid handle to the existing mutex here, but without ownership,
    // so it is closed and not released.
    if (error == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return std::optional<instance_lock>();
    }
    return std::optional<instance_lock>(instance_lock(mutex, names));
}

instance_lock::instance_lock(instance_lock&& other) noexcept
    : mutex_(std::exchange(other.mutex_, nullptr)),
      window_(std::exchange(other.window_, nullptr)),
      names_(std::move(other.names_)) {}

instance_lock& instance_lock::operator=(instance_lock&& other) noexcept {
    if (this != &other) {
        release();
        mutex_ = std::exchange(other.mutex_, nullptr);
        window_ = std::exchange(other.window_, nullptr);
        names_ = std::move(other.names_);
    }
    return *this;
}

instance_lock::~instance_lock() { release(); }

result<void> instance_lock::open_message_window(message_delivery deliver) {
    auto window = create_message_window(names_.window_class, names_.window_title, std::move(deliver));
    if (!window) return window.failure();
    window_ = *window;
    return {};
}

void instance_lock::release() {
    if (mutex_) {
        ::ReleaseMutex(mutex_);
        ::CloseHandle(mutex_);
        mutex_ = nullptr;
    }
    // Clearing the member makes a second release, as in the destructor after an explicit call, do
    // nothing.
    destroy_message_window(std::exchange(window_, nullptr));
}

}  // namespace zuvo::fw::win32
