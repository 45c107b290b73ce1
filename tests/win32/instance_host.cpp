// A running copy for the tests: it takes the single-instance lock under the built-in identifier
// and records every hand-over it receives. Modes (first argument):
//   serve      open the message window and serve hand-overs until one carries "quit-host"; then
//              release the lock as the program does at exit
//   silent     open the message window but never serve it, as a hung copy would
//   no-window  hold the mutex only, as a copy that is still starting would
// Once it is ready it writes the file named by ZUVO_READY_FILE.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "framework/win32/wide_text.h"
#include "framework/process_services.h"
#include "src/single_instance/hand_over_payload.h"
#include "src/single_instance/instance_names.h"
#include "src/config/identity.h"
#include "test_support.h"

namespace {

void announce_ready() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"ZUVO_READY_FILE", path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) std::ofstream(std::filesystem::path(std::wstring(path, length))) << "ready\n";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    using namespace zuvo;
    const std::wstring mode = argc > 1 ? argv[1] : L"serve";
    fw::process_services& process = fw::this_process();
    const auto names = app::instance_names_for(config::identifier);
    auto lock = process.lock_instance(names);
    if (!lock || !*lock) return 3;  // another copy runs: not what the test set up

    if (mode != L"no-window") {
        // Sent messages are served inside GetMessageW, which returns only for a posted one.
        auto opened = process.listen_for_hand_overs(***lock, names, [](const fw::hand_over_message& message) {
            auto handed = app::decode_hand_over_payload(message.kind, message.payload);
            if (!handed) return;
            win32_test::append_record({handed->working_folder, "", handed->arguments});
            if (std::find(handed->arguments.begin(), handed->arguments.end(), "quit-host") != handed->arguments.end())
                ::PostQuitMessage(0);
        });
        if (!opened) return 4;
    }
    announce_ready();
    if (mode != L"serve") {
        ::Sleep(INFINITE);
        return 0;
    }
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    (**lock)->release();
    return 0;
}
