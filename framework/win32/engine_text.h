#pragma once
// Strings the WebView2 engine hands out: UTF-16, allocated with CoTaskMemAlloc, freed by the caller.
#include <string>

#include "framework/win32/webview2_sdk.h"

namespace zuvo::fw::win32 {

// Calls `getter(&text)` and returns the text as UTF-8, freeing it; "" when the call fails.
template <class Getter>
std::string read_engine_text(Getter getter);

std::string take_engine_text(LPWSTR text);

// "0x80070005 (Access is denied.)": an engine call's failure in words.
std::string hresult_text(HRESULT hr);

template <class Getter>
std::string read_engine_text(Getter getter) {
    LPWSTR text = nullptr;
    if (FAILED(getter(&text))) {
        if (text) CoTaskMemFree(text);
        return {};
    }
    return take_engine_text(text);
}

}  // namespace zuvo::fw::win32
