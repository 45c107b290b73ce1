/*
 * Queries Windows for the command line and current folder and converts both to UTF-8; a failed
 * query gives an empty result.
 */
#include "framework/win32/process_context.h"

#include <windows.h>
#include <shellapi.h>

#include "framework/win32/wide_text.h"

namespace zuvo::fw::win32 {

std::vector<std::string> process_arguments() {
    int count = 0;
    wchar_t** split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (!split) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(narrow(split[i]));
    ::LocalFree(split);
    return arguments;
}

std::string working_folder() {
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring folder(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, folder.data());
    // Success returns the length without the terminating zero: 4 for a buffer of 5. A value of 5
    // or more means the folder changed to a longer one between the calls.
    if (length == 0 || length >= needed) return {};
    folder.resize(length);
    return narrow(folder);
}

}  // namespace zuvo::fw::win32
