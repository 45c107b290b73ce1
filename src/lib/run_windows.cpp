#include "src/lib/run_windows.h"

#include <windows.h>

#include <cstdio>
#include <optional>

#include "framework/fail_fast.h"
#include "framework/win32/process_context.h"
#include "framework/win32/wide_text.h"
#include "src/app/instance_probe_windows.h"
#include "src/config/configuration.h"
#include "src/config/default_icon_windows.h"

namespace zuvo::lib {

namespace {

constexpr SIZE_T configuration_stack_bytes = 8 * 1024 * 1024;

struct assembled_start {
    std::optional<result<config::configuration>> configuration;
    std::optional<fw::rgba_image> default_icon;
};

DWORD WINAPI assemble_on_thread(void* job) {
    auto& start = *static_cast<assembled_start*>(job);
    start.configuration.emplace(config::assemble_configuration());
    start.default_icon = config::load_default_icon_resource();
    return 0;
}

assembled_start assemble_with_large_stack() {
    assembled_start start;
    const HANDLE thread = ::CreateThread(nullptr, configuration_stack_bytes, assemble_on_thread, &start,
                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread)
        fw::fail_fast("unable to create thread with 8MiB stack: " + fw::win32::system_error_text(::GetLastError()));
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    if (!*start.configuration) fw::fail_fast("error while running ZUVO: " + start.configuration->message());
    return start;
}

[[noreturn]] void exit_process(int code) {
    std::fflush(nullptr);
    ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace

void run_windows() {
    const std::vector<std::string> arguments = fw::win32::process_arguments();
    assembled_start start = assemble_with_large_stack();
    const config::configuration& configuration = start.configuration->value();

    // A second copy hands over and ends here; it has shown nothing and holds nothing else.
    [[maybe_unused]] auto lock = app::settle_windows_instance(app::windows_instance_names(configuration.identifier), arguments,
                                             fw::win32::working_folder(), nullptr, exit_process);

    // The main window needs the embedded web engine, which this build does not carry: set-up
    // fails as it does on a machine where the engine is missing. The lock goes with the process.
    fw::fail_fast("Failed to setup app: the embedded web view is not available in this build");
}

}  // namespace zuvo::lib
