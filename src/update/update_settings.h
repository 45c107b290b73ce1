#pragma once
// Everything one update attempt runs with: what the updater section of the configuration says,
// and the values fixed by the program and its build.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/update/body_limits.h"
#include "support/http/https_client.h"
#include "support/result.h"

namespace zuvo::update {

enum class install_mode { basic_ui, quiet, passive };

struct update_settings {
    // From the updater section.
    std::vector<std::string> endpoints;  // URL templates, in order, as the URL parser serialises them
    std::string public_key;              // Base64 of the minisign public-key file
    install_mode mode = install_mode::passive;
    std::vector<std::string> installer_arguments;
    bool allow_downgrades = false;
    bool require_signed_version = false;
    bool accept_invalid_certificates = false;
    bool accept_invalid_hostnames = false;
    bool allow_insecure_transport = false;

    // Fixed by the program.
    std::vector<http::header> extra_headers;  // none
    std::optional<long> timeout_ms;           // none: no time limit
    bool relaunch = true;
    std::vector<std::string> current_arguments;  // program path first
    std::string product_name;
    std::string current_version;  // the Version text
    std::string user_agent;       // the updater component's product token
    // The most read of a manifest body and of a package body.
    std::size_t manifest_max_bytes = manifest_limit_bytes;
    std::size_t package_max_bytes = package_limit_bytes;

    // Fixed by the build: the platform key parts and the installer kind text.
    std::string target;
    std::string arch;
    std::string installer_kind;
    // Test builds only: a certificate also trusted for loopback update hosts.
    std::string loopback_trusted_pem;
};

inline constexpr const char* insecure_endpoint_message =
    "The configured updater endpoint must use a secure protocol like `https`.";

// Reads the updater section (null when the configuration has none) into the section's settings;
// the other fields keep their defaults. Keys not named above are ignored. An endpoint that is not
// https, while insecure transport is not allowed, is refused.
result<update_settings> read_updater_section(const nlohmann::json* section);

}  // namespace zuvo::update
