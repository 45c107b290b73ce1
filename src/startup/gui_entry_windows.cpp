// The GUI entry point in the Windows program, found by name in the program's own exports.
// The main window needs the embedded web engine, which this build does not carry: set-up fails
// as it does on a machine where the engine is missing. The lock goes with the process.
#include "framework/fail_fast.h"
#include "src/config/fatal_texts.h"
#include "src/startup/launch.h"

extern "C" __declspec(dllexport) void zuvo_gui_main(zuvo::lib::launch&) {
    zuvo::fw::fail_fast(zuvo::config::fatal::setup_failure("the embedded web view is not available in this build"));
}
