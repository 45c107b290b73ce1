#include "framework/win32/engine_text.h"

#include "framework/win32/wide_text.h"

#include <cstdio>

namespace zuvo::fw::win32 {

std::string take_engine_text(LPWSTR text) {
    if (!text) return {};
    std::string utf8 = narrow(text);
    CoTaskMemFree(text);
    return utf8;
}

std::string hresult_text(HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    return std::string(code) + " (" + system_error_text(static_cast<unsigned long>(hr)) + ")";
}

}  // namespace zuvo::fw::win32
