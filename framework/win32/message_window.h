#pragma once
// The running copy's hidden message window, through which a second copy hands over its
// arguments with WM_COPYDATA. It has no size, takes no clicks, never activates and has no
// taskbar button.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace zuvo::fw::win32 {

// Called inside the window procedure, on the thread that created the window, with the message's
// kind (dwData, full width) and bytes; the sender's SendMessageTimeoutW returns once this has returned.
using message_delivery = std::function<void(std::uint64_t kind, std::string_view payload)>;

// Registers `class_name` for this module and creates the window titled `title`. The window
// procedure owns the delivery from WM_CREATE until WM_DESTROY.
result<void*> create_message_window(const std::wstring& class_name, const std::wstring& title,
                                    message_delivery deliver);

void destroy_message_window(void* window);

}  // namespace zuvo::fw::win32
