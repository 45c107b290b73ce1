/*
 * Finds the running copy's message window by class and title, polling for a limited number of
 * attempts, then hands the payload over in one blocking WM_COPYDATA with a timeout. The window
 * comes first because the process that may take the foreground is derived from it.
 */
#include "framework/win32/hand_over_sender.h"

#include <windows.h>

namespace zuvo::fw::win32 {

namespace {

HWND find_message_window(const instance_names& names, const hand_over_timing& timing) {
    for (int attempt = 0; attempt < timing.find_attempts; ++attempt) {
        if (const HWND window = ::FindWindowW(names.window_class.c_str(), names.window_title.c_str())) return window;
        // No sleep follows the last attempt: 3 attempts wait 2 intervals.
        if (attempt + 1 < timing.find_attempts) ::Sleep(static_cast<DWORD>(timing.find_interval_ms));
    }
    return nullptr;
}

}  // namespace

result<void> send_hand_over(const instance_names& names, std::uint64_t kind, std::string_view payload,
                            const hand_over_timing& timing) {
    const HWND window = find_message_window(names, timing);
    if (!window) return fail("the running copy was not found");

    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    // This has to precede the message, so that the receiver may already take the foreground while
    // handling it.
    if (process != 0) ::AllowSetForegroundWindow(process);

    COPYDATASTRUCT data{};
    data.dwData = static_cast<ULONG_PTR>(kind);
    data.cbData = static_cast<DWORD>(payload.size());
    data.lpData = const_cast<char*>(payload.data());
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                               static_cast<UINT>(timing.answer_timeout_ms), &answer))
        return fail("the running copy did not answer");
    return {};
}

}  // namespace zuvo::fw::win32
