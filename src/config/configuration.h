#pragma once
// The application configuration: the built-in identity and the component sections, assembled
// once at start-up and read-only afterwards.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "support/result.h"
#include "support/semver.h"

namespace zuvo::config {

struct package_info {
    std::string name;
    semver::version version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct configuration {
    std::string product_name;
    std::string identifier;
    // The publisher is the package's authors.
    package_info package;
    // Each component's section, keyed by the component's registered name.
    std::map<std::string, nlohmann::json> sections;
};

// The sections as built in: "deep-link" and "updater".
std::map<std::string, nlohmann::json> builtin_sections();

// Fails only when the built-in Version is not a semantic version (a bad build).
result<configuration> assemble_configuration();

}  // namespace zuvo::config
