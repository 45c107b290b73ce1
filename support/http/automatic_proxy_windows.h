#pragma once
// The automatic proxy configuration of the current user's Internet Settings (detected, or from
// a script address), asked for each URL. Read once when a client is made.
#include <optional>
#include <string>

#include "support/http/proxy_environment_windows.h"

namespace zuvo::http {

class automatic_proxy {
public:
    static automatic_proxy read();

    automatic_proxy() = default;
    automatic_proxy(automatic_proxy&& other) noexcept;
    automatic_proxy& operator=(automatic_proxy&& other) noexcept;
    automatic_proxy(const automatic_proxy&) = delete;
    automatic_proxy& operator=(const automatic_proxy&) = delete;
    ~automatic_proxy();

    // Nothing when there is no automatic configuration or it finds nothing for `url`.
    std::optional<proxy_route> route_for(const std::string& url);

private:
    bool auto_detect_ = false;
    std::wstring script_url_;
    // The lookup is synchronous, so it has a session of its own, opened when first needed.
    void* session_ = nullptr;
    // Detection that found no configuration is not repeated for every request.
    bool detection_failed_ = false;
};

}  // namespace zuvo::http
