#include "framework/fail_fast.h"

#include <windows.h>

namespace zuvo::fw {

namespace {

// FAST_FAIL_FATAL_APP_EXIT: Windows ends the process with STATUS_STACK_BUFFER_OVERRUN
// (0xC0000409) at once; no handler, no unwinding and no DLL clean-up runs.
constexpr unsigned fast_fail_fatal_app_exit = 7;

void write_to_standard_error(std::string_view text) {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

void fail_fast(std::string_view message) {
    write_to_standard_error(message);
    write_to_standard_error("\n");
    show_fatal_notice(message);
    __asm__ __volatile__("int $0x29" : : "c"(fast_fail_fatal_app_exit) : "memory");
    __builtin_unreachable();
}

}  // namespace zuvo::fw
