// Finds the windows of a running program as a user would meet them, for the tests that drive a
// whole program from outside: a message box by its title (its text read, its OK button pressed),
// a top-level window by its title or handle (closed as the title bar's close button does).
// Prints one JSON object per line on standard output; exits 0 when it found what it was asked
// for, 1 when not within the time given, 2 on a wrong command line.
//
//   win32_window_tool message-box TITLE TIMEOUT_MS   read the message box's text, press OK
//   win32_window_tool wait-window TITLE TIMEOUT_MS   a visible top-level window other than a message box
//   win32_window_tool close TITLE|#HANDLE TIMEOUT_MS post WM_CLOSE to it
//   win32_window_tool list                           every top-level window
//   win32_window_tool show-message-box TITLE TEXT    shows one (MB_OK), prints the answer: for the
//                                                    tool's own tests
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;
constexpr wchar_t dialog_class[] = L"#32770";
// The static control that holds a message box's text.
constexpr int message_box_text_id = 0xFFFF;

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring class_of(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::vector<HWND> top_level_windows() {
    std::vector<HWND> found;
    EnumWindows([](HWND window, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<HWND> children(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(parent, [](HWND window, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    return found;
}

json describe(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return {{"window", reinterpret_cast<std::uintptr_t>(window)}, {"title", utf8(text_of(window))},
            {"class", utf8(class_of(window))}, {"visible", IsWindowVisible(window) != FALSE}, {"process", process}};
}

void print(const json& line) {
    const std::string text = line.dump() + "\n";  // UTF-8
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// The first top-level window `wanted` accepts, waited for up to `timeout_ms`.
template <class Test>
HWND wait_for(Test wanted, long timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        for (HWND window : top_level_windows()) {
            if (wanted(window)) return window;
        }
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A message box's text: under its usual id, else the static control that has text.
std::wstring message_of(HWND box) {
    wchar_t text[4096] = {};
    GetDlgItemTextW(box, message_box_text_id, text, 4096);
    if (*text) return text;
    for (HWND child : children(box)) {
        if (_wcsicmp(class_of(child).c_str(), L"Static") == 0 && !text_of(child).empty()) return text_of(child);
    }
    return {};
}

int message_box(const std::wstring& title, long timeout_ms) {
    // Caption and text are set as the box is made: until both are, it is not the box yet.
    HWND box = wait_for([&](HWND w) { return class_of(w) == dialog_class && text_of(w) == title && !message_of(w).empty(); },
                        timeout_ms);
    if (!box) return 1;
    json line = describe(box);
    json buttons = json::array();
    for (HWND child : children(box)) {
        if (_wcsicmp(class_of(child).c_str(), L"Button") == 0) buttons.push_back(utf8(text_of(child)));
    }
    line["text"] = utf8(message_of(box));
    line["buttons"] = buttons;
    // OK, as a press of the button does: its command to the dialog.
    HWND ok = GetDlgItem(box, IDOK);
    line["pressed"] = ok != nullptr && PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    print(line);
    return 0;
}

HWND find_window(const std::wstring& wanted, bool visible_only, long timeout_ms) {
    if (!wanted.empty() && wanted[0] == L'#') {
        HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::wcstoull(wanted.c_str() + 1, nullptr, 10)));
        return wait_for([&](HWND w) { return w == window && (!visible_only || IsWindowVisible(w)); }, timeout_ms);
    }
    return wait_for([&](HWND w) {
        return class_of(w) != dialog_class && text_of(w) == wanted && (!visible_only || IsWindowVisible(w));
    }, timeout_ms);
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    const std::wstring command = count > 1 ? arguments[1] : L"";
    if (command == L"list" && count == 2) {
        for (HWND window : top_level_windows()) print(describe(window));
        return 0;
    }
    if (count != 4) return 2;
    if (command == L"show-message-box") {
        print({{"answer", MessageBoxW(nullptr, arguments[3], arguments[2], MB_OK | MB_ICONERROR)}});
        return 0;
    }
    const std::wstring target = arguments[2];
    const long timeout_ms = std::wcstol(arguments[3], nullptr, 10);
    if (command == L"message-box") return message_box(target, timeout_ms);
    if (command == L"wait-window" || command == L"close") {
        HWND window = find_window(target, command == L"wait-window", timeout_ms);
        if (!window) return 1;
        json line = describe(window);
        if (command == L"close") line["posted"] = PostMessageW(window, WM_CLOSE, 0, 0) != FALSE;
        print(line);
        return 0;
    }
    return 2;
}
