// The GUI entry point in the Windows program, found by name in the program's own exports: the
// application on the Win32 backend. An engine set-up that fails once the window exists (its
// completion reports it) ends the program as a failed set-up step does.
#include <string>

#include "framework/fail_fast.h"
#include "framework/win32/win32_platform.h"
#include "src/config/fatal_texts.h"
#include "src/startup/launch.h"
#include "src/startup/run_application.h"

extern "C" __declspec(dllexport) void zuvo_gui_main(zuvo::lib::launch& started) {
    zuvo::lib::run_application(started, zuvo::fw::win32::make_platform([](const std::string& reason) {
        zuvo::fw::fail_fast(zuvo::config::fatal::setup_failure(reason));
    }));
}
