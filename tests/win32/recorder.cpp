// A program for the tests to have started, as an installer or as a scheme's handler: it writes
// down its command line and its arguments as Windows split them, then ends.
#include "framework/win32/process_context.h"
#include "framework/win32/wide_text.h"
#include "test_support.h"

int wmain() {
    zuvo::win32_test::record entry;
    entry.working_folder = zuvo::fw::win32::working_folder();
    entry.command_line = zuvo::fw::win32::narrow(::GetCommandLineW());
    entry.arguments = zuvo::fw::win32::process_arguments();
    zuvo::win32_test::append_record(entry);
    return 0;
}
