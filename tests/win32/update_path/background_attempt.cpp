// A program for the tests to start and end: it runs one update attempt on the background pool, as
// the program does, and when the test signals it, it ends the way the program ends, while the
// attempt may still be waiting on its host.
//
// Usage: win32_background_attempt ENDPOINT END_EVENT
// The temporary folder and the system folder are the process's own (TMP, SYSTEMROOT), as the
// program's are.
// Ends with exit code 3 when the attempt was still running at the signal, 4 when it had returned,
// 2 when the signal never came or the arguments were wrong.
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "framework/process_services.h"
#include "framework/task_pool.h"
#include "framework/win32/process_context.h"
#include "framework/win32/wide_text.h"
#include "framework/win32/win32_os.h"
#include "src/update/update_in_process.h"
#include "tests/win32/update_path/loopback_update.h"

namespace {

constexpr int still_running = 3;
constexpr int returned = 4;
constexpr int usage = 2;

}  // namespace

int wmain() {
    using namespace zuvo;
    const auto arguments = fw::win32::process_arguments();
    if (arguments.size() != 3) return usage;
    const HANDLE end = ::OpenEventW(SYNCHRONIZE, FALSE, fw::win32::widen(arguments[2]).c_str());
    if (!end) return usage;

    update::install_environment environment;
    environment.temp_dir = fw::win32::win32_os().temp_folder();
    if (const char* root = std::getenv("SYSTEMROOT")) environment.systemroot = root;
    environment.launch_installer = [](const std::string& file, const std::string& parameters) {
        return fw::win32::win32_os().launch_installer(file, parameters);
    };
    environment.exit_process = [](int code) { fw::this_process().end_process(code); };
    const auto settings = win32_test::loopback_update_settings(arguments[1]);

    // Never destroyed: the attempt's worker may outlive everything here.
    auto* attempt_returned = new std::atomic<bool>(false);
    auto* pool = new fw::task_pool(2);
    pool->spawn([settings, environment, attempt_returned] {
        update::update_in_process(settings, environment);
        attempt_returned->store(true);
    });

    const bool signalled = ::WaitForSingleObject(end, 120000) == WAIT_OBJECT_0;
    fw::this_process().end_process(!signalled ? usage : attempt_returned->load() ? returned : still_running);
    return usage;
}
