/*
 * Moves text between the UTF-16 of the COM boundary and the UTF-8 of the records, and normalizes
 * and matches URLs held as UTF-8. The path out to a caller is copy_out, which widens through utf16
 * and then duplicates the result into COM memory; utf8 is the way in. The functions share no
 * state, so they may be called in any order.
 */
#include "tests/win32/standin/text.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <objbase.h>

namespace standin {

std::string utf8(const wchar_t* text) {
    if (!text || !*text) return {};
    // A length of -1 makes the count include the terminating null, so L"ab" measures 3; the resize
    // below drops that last byte. Null and empty input have already returned.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(length) - 1);
    return out;
}

std::wstring utf16(const std::string& text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

HRESULT copy_out(const std::string& text, LPWSTR* out) {
    if (!out) return E_POINTER;
    const std::wstring wide = utf16(text);
    // One extra character for the terminator, which c_str() supplies to the copy.
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    std::memcpy(*out, wide.c_str(), bytes);
    return S_OK;
}

std::string canonical_uri(const std::string& uri) {
    const auto colon = uri.find("://");
    if (colon == std::string::npos) return uri;
    std::string scheme = uri.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char* default_port = scheme == "http" || scheme == "ws" ? ":80" : scheme == "https" || scheme == "wss" ? ":443" : nullptr;
    if (!default_port) return uri;
    const std::size_t authority_start = colon + 3;
    // With no path, query or fragment the search gives npos, and min turns that into the end of
    // the string.
    const std::size_t authority_end = std::min(uri.find_first_of("/?#", authority_start), uri.size());
    std::string authority = uri.substr(authority_start, authority_end - authority_start);
    // The host is what follows any user info; only it is folded, not the user's name.
    const std::size_t at = authority.rfind('@');
    const std::size_t host_start = at == std::string::npos ? 0 : at + 1;
    for (std::size_t i = host_start; i < authority.size(); ++i)
        authority[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(authority[i])));
    if (authority.size() >= std::strlen(default_port) &&
        authority.compare(authority.size() - std::strlen(default_port), std::string::npos, default_port) == 0 &&
        authority.find(']', authority.size() - std::strlen(default_port)) == std::string::npos)
        authority.erase(authority.size() - std::strlen(default_port));
    const std::string rest = uri.substr(authority_end);
    return scheme + "://" + authority + (rest.empty() || rest[0] != '/' ? "/" : "") + rest;
}

bool matches_wildcard(const std::string& pattern, const std::string& text) {
    // Iterative glob matching with one backtracking point: the last star.
    std::size_t p = 0, t = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string::npos) {
            // On a mismatch the last star takes one more character and matching restarts behind
            // it. For "*ab" against "aab", 'b' fails on the second 'a', so t returns to 1 and "ab"
            // then matches.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace standin
