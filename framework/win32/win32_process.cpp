/*
 * Adapts Win32 calls to the portable process services and turns their failures into results
 * holding an error text. The single-instance calls build on each other: lock_instance yields a
 * lock wrapped in held_mutex, and listen_for_hand_overs accepts only such a lock, because it opens
 * the message window through it. A second copy calls send_hand_over with the same names to reach
 * that window.
 */
#include "framework/win32/win32_process.h"

#include <windows.h>

#include <cstdio>

#include "framework/win32/hand_over_sender.h"
#include "framework/win32/instance_lock.h"
#include "framework/win32/process_context.h"
#include "framework/win32/wide_text.h"
#include "framework/win32/win32_os.h"

namespace zuvo::fw::win32 {

namespace {

win32::instance_names wide_names(const fw::instance_names& names) {
    return {widen(names.lock), widen(names.window_class), widen(names.channel)};
}

// Carries the Win32 lock behind the portable interface; listen_for_hand_overs gets it back through
// lock(), since it needs more than release().
class held_mutex : public fw::instance_lock {
public:
    explicit held_mutex(win32::instance_lock lock) : lock_(std::move(lock)) {}
    void release() override { lock_.release(); }
    win32::instance_lock& lock() { return lock_; }

private:
    win32::instance_lock lock_;
};

// The message window belongs to the lock, which destroys it after releasing the mutex, in the
// order Windows programs release them; no message is dispatched in between.
class message_window_listener : public fw::hand_over_listener {
public:
    void stop() override {}
};

DWORD WINAPI run_job(void* job) {
    (*static_cast<const std::function<void()>*>(job))();
    return 0;
}

}  // namespace

std::vector<std::string> win32_process::arguments() const { return process_arguments(); }

std::string win32_process::working_folder() const { return win32::working_folder(); }

result<std::filesystem::path> win32_process::program_path() const { return win32_os().current_executable(); }

// The second copy lets the running one take the foreground itself (AllowSetForegroundWindow).
std::string win32_process::activation_token() const { return {}; }

result<void> win32_process::run_on_large_stack(std::size_t stack_bytes, const std::function<void()>& job) {
    // The flag makes stack_bytes the reserved size rather than the committed one. Passing the
    // job's address works because the wait below lasts until the thread ends, so the caller's
    // function outlives its use.
    const HANDLE thread = ::CreateThread(nullptr, stack_bytes, run_job, const_cast<std::function<void()>*>(&job),
                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return fail(system_error_text(::GetLastError()));
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    return {};
}

void win32_process::end_process(int code) {
    // ExitProcess does not unwind the stack, so no local object's destructor runs; buffered C
    // output is written out first.
    std::fflush(nullptr);
    ::ExitProcess(static_cast<UINT>(code));
}

result<void> win32_process::restart(const std::vector<std::string>&) {
    // The same command line: the arguments are this process's own.
    std::wstring command_line = ::GetCommandLineW();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, hence the mutable copy. The null environment
    // and folder arguments give the new process this one's.
    if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started))
        return fail("cannot start the program again: " + system_error_text(::GetLastError()));
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    // Reached only once the new process exists; a failed start returns above and leaves this one
    // running.
    end_process(0);
    return {};
}

result<void*> win32_process::load_module_entry(const std::string& module_file, const std::string& entry) {
    HMODULE module = nullptr;
    if (module_file.empty()) {
        module = ::GetModuleHandleW(nullptr);
    } else {
        auto program = program_path();
        // A named module is sought beside the program: y.dll for C:\app\x.exe becomes
        // C:\app\y.dll. Without a program path the bare name goes to the loader's own search.
        const std::filesystem::path file =
            program ? program->parent_path() / widen(module_file) : std::filesystem::path(widen(module_file));
        module = ::LoadLibraryW(file.c_str());
    }
    if (!module) return fail(system_error_text(::GetLastError()));
    const FARPROC address = ::GetProcAddress(module, entry.c_str());
    if (!address) return fail(system_error_text(::GetLastError()));
    return reinterpret_cast<void*>(address);
}

result<std::optional<std::unique_ptr<fw::instance_lock>>> win32_process::lock_instance(const fw::instance_names& names) {
    auto lock = win32::instance_lock::try_acquire(wide_names(names));
    if (!lock) return lock.failure();
    // Success with an empty optional means another copy holds the lock, which callers tell apart
    // from a failure.
    if (!*lock) return std::optional<std::unique_ptr<fw::instance_lock>>();
    return std::optional<std::unique_ptr<fw::instance_lock>>(std::make_unique<held_mutex>(std::move(**lock)));
}

result<void> win32_process::send_hand_over(const fw::instance_names& names, const hand_over_message& message) {
    return win32::send_hand_over(wide_names(names), message.kind, message.payload);
}

result<std::unique_ptr<fw::hand_over_listener>> win32_process::listen_for_hand_overs(fw::instance_lock& lock,
                                                                                     const fw::instance_names&,
                                                                                     hand_over_delivery deliver) {
    auto* held = dynamic_cast<held_mutex*>(&lock);
    if (!held) return fail("the lock is not this platform's");
    // The payload view is copied into a string, so the message passed on owns its bytes.
    auto opened = held->lock().open_message_window(
        [deliver = std::move(deliver)](std::uint64_t kind, std::string_view payload) {
            deliver({kind, std::string(payload)});
        });
    if (!opened) return opened.failure();
    return std::unique_ptr<fw::hand_over_listener>(std::make_unique<message_window_listener>());
}

}  // namespace zuvo::fw::win32

namespace zuvo::fw {

// Built on the first call and shared by the whole process from then on.
process_services& this_process() {
    static win32::win32_process process;
    return process;
}

}  // namespace zuvo::fw
