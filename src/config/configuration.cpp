/*
 * Builds the configuration from compiled-in constants and build settings, reading no file. The
 * version text is parsed before anything is filled in, as it is the one step checked for failure;
 * the component sections are added last.
 */
#include "src/config/configuration.h"

#include "build_settings.h"
#include "src/config/identity.h"

namespace zuvo::config {

// The inner braces matter: a lone braced value makes "schemes" and "endpoints" one-element JSON
// arrays, while a braced name and value makes an object member, as in "desktop" and "windows".
std::map<std::string, nlohmann::json> builtin_sections() {
    return {
        {"deep-link", {{"desktop", {{"schemes", {std::string(deep_link_scheme)}}}}}},
        {"updater",
         {{"endpoints", {build::update_endpoint}},
          {"pubkey", build::update_pubkey},
          {"windows", {{"installMode", "passive"}}}}},
    };
}

result<configuration> assemble_configuration() {
    auto version = semver::parse(version_text);
    if (!version) return fail("the built-in Version " + std::string(version_text) + " is not a semantic version: " +
                              version.message());
    configuration made;
    made.product_name = product_name;
    made.identifier = identifier;
    made.package = {std::string(product_name), std::move(*version), std::string(publisher), std::string(description),
                    std::string(package_name)};
    made.sections = builtin_sections();
    return made;
}

}  // namespace zuvo::config
