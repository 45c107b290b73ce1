#pragma once
// What the framework needs to know of the program it runs: identity, component sections, the
// built-in pages, the default icon, the grant check and the web engine's trust settings.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace zuvo::fw {

struct rgba_image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, R G B A
};

// One call from a page: the command's full name, the calling window's label, and the URL of the
// document (or frame) that made the call.
struct command_call {
    std::string name;
    std::string window_label;
    std::string page_url;
};

struct app_config {
    std::string product_name;
    std::string identifier;
    std::string version_text;
    std::map<std::string, nlohmann::json> sections;
    // Built-in pages: a key such as "/index.html" to the file's bytes, or nothing.
    std::function<std::optional<std::string>(std::string_view key)> asset;
    // The default window icon as an encoded PNG; empty for none.
    std::string default_icon_png;
    // The grant check run before every host command.
    std::function<bool(const command_call& call)> allows;
    // Where the web engine keeps its profile; an error when the folder cannot be named.
    result<std::filesystem::path> web_data_folder = error{"no data folder"};
    // Elements carrying this attribute let the user move and maximise the window.
    std::string drag_region_attribute;
    // PEM certificate the web engine also trusts for loopback hosts (test builds only).
    std::string extra_trusted_certificate;
    // The origin the first page reaches first ("https://host[:port]"); the web engine opens its
    // connection to it while the window's page process starts. Empty for none.
    std::string warm_origin;
};

}  // namespace zuvo::fw
