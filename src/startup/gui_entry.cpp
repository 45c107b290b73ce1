// The GUI module's entry point, found by the executable with dlsym.
#include "framework/gtk/gtk_platform.h"
#include "src/startup/run_application.h"

extern "C" __attribute__((visibility("default"))) void zuvo_gui_main(zuvo::lib::launch& started) {
    zuvo::lib::run_application(started, zuvo::fw::gtk::make_platform());
}
