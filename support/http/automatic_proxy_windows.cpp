/*
 * Asks WinHTTP which proxy the current user's automatic settings choose for a URL. The settings
 * are copied once; each lookup then uses a session that is opened on first need and kept, and
 * turns WinHTTP's answer into a route. An empty route means a direct connection, while no route
 * means that the settings gave no answer. A lookup can change the session and the failed-detection
 * flag without a lock, so lookups on one object must not overlap.
 */
#include "support/http/automatic_proxy_windows.h"

#include <windows.h>
#include <winhttp.h>

#include <utility>

#include "support/text/utf16.h"

namespace zuvo::http {
namespace {

// Windows' port for a proxy named without one.
constexpr std::string_view default_port = "80";
// Discovery asks the network (DHCP, DNS, the script's server): it is not given long.
constexpr int discovery_timeout_ms = 5000;

// wchar_t is 16 bits wide on Windows, so the text can be read as char16_t.
std::string narrow(const wchar_t* text) {
    return text::utf16_to_utf8(reinterpret_cast<const char16_t*>(text));
}

}  // namespace

automatic_proxy automatic_proxy::read() {
    automatic_proxy proxy;
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG settings{};
    if (!::WinHttpGetIEProxyConfigForCurrentUser(&settings)) return proxy;
    proxy.auto_detect_ = settings.fAutoDetect;
    if (settings.lpszAutoConfigUrl != nullptr) proxy.script_url_ = settings.lpszAutoConfigUrl;
    // The three strings belong to the caller and are freed even where unused; script_url_ has its
    // own copy by now.
    for (wchar_t* text : {settings.lpszAutoConfigUrl, settings.lpszProxy, settings.lpszProxyBypass}) {
        if (text != nullptr) ::GlobalFree(text);
    }
    return proxy;
}

automatic_proxy::automatic_proxy(automatic_proxy&& other) noexcept
    : auto_detect_(other.auto_detect_), script_url_(std::move(other.script_url_)),
      session_(std::exchange(other.session_, nullptr)), detection_failed_(other.detection_failed_) {}

automatic_proxy& automatic_proxy::operator=(automatic_proxy&& other) noexcept {
    if (this != &other) {
        // The session held so far would leak if it were just overwritten; the self-check above
        // keeps a self-move from closing the session it goes on using.
        if (session_ != nullptr) ::WinHttpCloseHandle(session_);
        auto_detect_ = other.auto_detect_;
        script_url_ = std::move(other.script_url_);
        session_ = std::exchange(other.session_, nullptr);
        detection_failed_ = other.detection_failed_;
    }
    return *this;
}

automatic_proxy::~automatic_proxy() {
    if (session_ != nullptr) ::WinHttpCloseHandle(session_);
}

std::optional<proxy_route> automatic_proxy::route_for(const std::string& url) {
    const bool detect = auto_detect_ && !detection_failed_;
    if (!detect && script_url_.empty()) return std::nullopt;
    if (session_ == nullptr) {
        session_ = ::WinHttpOpen(L"", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        if (session_ == nullptr) return std::nullopt;
        ::WinHttpSetTimeouts(session_, discovery_timeout_ms, discovery_timeout_ms, discovery_timeout_ms, discovery_timeout_ms);
    }
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = (detect ? WINHTTP_AUTOPROXY_AUTO_DETECT : 0) | (script_url_.empty() ? 0 : WINHTTP_AUTOPROXY_CONFIG_URL);
    options.dwAutoDetectFlags = detect ? WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A : 0;
    options.lpszAutoConfigUrl = script_url_.empty() ? nullptr : script_url_.c_str();
    options.fAutoLogonIfChallenged = TRUE;
    const std::u16string wide_url = text::utf8_to_utf16(url);
    WINHTTP_PROXY_INFO found{};
    if (!::WinHttpGetProxyForUrl(session_, reinterpret_cast<const wchar_t*>(wide_url.c_str()), &options, &found)) {
        // Remembered only when detection was the sole source: with a script address set, detection
        // is tried again on the next call.
        if (::GetLastError() == ERROR_WINHTTP_AUTODETECTION_FAILED && script_url_.empty()) detection_failed_ = true;
        return std::nullopt;
    }
    std::optional<proxy_route> route;
    if (found.dwAccessType == WINHTTP_ACCESS_TYPE_NO_PROXY) {
        route = proxy_route{};
    } else if (found.lpszProxy != nullptr) {
        // The script may name several proxies, to be tried in turn: the first is taken.
        std::string first = narrow(found.lpszProxy);
        // "one:8080;two:3128" gives "one:8080"; without a separator the whole text is kept.
        first = first.substr(0, first.find_first_of("; "));
        if (auto server = parse_proxy_setting("the automatic proxy configuration", first, default_port)) {
            route = proxy_route{std::move(*server)};
        }
    }
    if (found.lpszProxy != nullptr) ::GlobalFree(found.lpszProxy);
    if (found.lpszProxyBypass != nullptr) ::GlobalFree(found.lpszProxyBypass);
    return route;
}

}  // namespace zuvo::http
