#pragma once
// Text at the COM boundary: the API's strings are UTF-16, CoTaskMemAlloc'd when returned; the
// stand-in's records are UTF-8.
#include <windows.h>

#include <string>

namespace standin {

std::string utf8(const wchar_t* text);
std::wstring utf16(const std::string& text);
// Hands `text` to the caller as the API does: a CoTaskMemAlloc'd copy it frees.
HRESULT copy_out(const std::string& text, LPWSTR* out);
// A URL as the engine hands it to handlers: for http, https, ws and wss the scheme and host in
// lower case, the scheme's default port left out, an empty path made "/". Others as given.
std::string canonical_uri(const std::string& uri);
// Whether `text` matches a filter pattern: * any run of characters, ? one character.
bool matches_wildcard(const std::string& pattern, const std::string& text);

}  // namespace standin
