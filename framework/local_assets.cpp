/*
 * Answers requests for built-in pages from the configuration's asset function: the request path
 * becomes an ordered list of keys, the first key that yields a body wins, and that key's suffix,
 * not the request's, picks the content type.
 */
#include "framework/local_assets.h"

#include "support/url/percent_encode.h"

#include <vector>

namespace zuvo::fw {

namespace {

std::string content_type_of(std::string_view key) {
    auto ends_with = [&](std::string_view suffix) { return key.ends_with(suffix); };
    if (ends_with(".html")) return "text/html";
    if (ends_with(".png")) return "image/png";
    if (ends_with(".js")) return "text/javascript";
    if (ends_with(".css")) return "text/css";
    if (ends_with(".svg")) return "image/svg+xml";
    if (ends_with(".json")) return "application/json";
    return "application/octet-stream";
}

}  // namespace

std::optional<served_asset> serve_local_asset(const app_config& config, std::string_view request_path) {
    if (!config.asset) return std::nullopt;
    // Cut before decoding, so that an escaped "%3F" stays part of the name.
    request_path = request_path.substr(0, request_path.find_first_of("?#"));
    std::string path = url::percent_decode(request_path);
    if (!path.empty() && path.back() == '/') path.pop_back();

    std::vector<std::string> candidates;
    // "/docs/?x=1" arrives here as "/docs" and gives /docs, /docs.html, /docs/index.html, then
    // /index.html.
    if (!path.empty()) {
        if (path.front() != '/') path.insert(path.begin(), '/');
        candidates = {path, path + ".html", path + "/index.html"};
    }
    candidates.push_back("/index.html");
    for (const auto& key : candidates)
        if (auto body = config.asset(key)) return served_asset{std::move(*body), content_type_of(key)};
    return std::nullopt;
}

}  // namespace zuvo::fw
