// Starts a setup program as the program's update path does, then ends at once as the program
// does: the parameters it builds for an NSIS setup program in its own mode (progress window,
// started again afterwards), handed to ShellExecuteW.
//   win32_installer_starter INSTALLER [RELAUNCH_ARGUMENT...]
#include <cstdio>

#include "framework/win32/process_context.h"
#include "framework/win32/win32_os.h"
#include "src/update/installer_command.h"

int wmain() {
    const auto arguments = zuvo::fw::win32::process_arguments();
    if (arguments.size() < 2) return 64;
    zuvo::update::installer_request request;
    request.relaunch_arguments.assign(arguments.begin() + 2, arguments.end());
    zuvo::fw::win32::win32_os os;
    auto launched = os.launch_installer(arguments[1], zuvo::update::nsis_parameters(request));
    if (!launched) {
        std::fprintf(stderr, "%s\n", launched.message().c_str());
        return 1;
    }
    return 0;
}
