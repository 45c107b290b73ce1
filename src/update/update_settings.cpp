/*
 * Turns the updater section of the configuration into update_settings, checking the JSON type of
 * each value it uses. A missing or null section or setting leaves the default in place. The first
 * value that is refused ends the reading with a failure, so a caller gets complete settings or
 * none. The flags are read before the endpoints, because one flag decides which endpoint schemes
 * are accepted.
 */
#include "src/update/update_settings.h"

#include "src/update/absolute_url.h"

namespace zuvo::update {
namespace {

using json = nlohmann::json;

// Null counts as absent and gives the fallback. Nothing is converted: 0, 1 or the text "true" is
// refused.
result<bool> read_flag(const json& section, const char* key, bool fallback) {
    const auto found = section.find(key);
    if (found == section.end() || found->is_null()) return fallback;
    if (!found->is_boolean()) return fail(std::string("invalid type for updater setting `") + key + "`: expected a boolean");
    return found->get<bool>();
}

// One item that is not a string, null included, fails the whole list; an empty list is accepted.
// The key serves only the message, so nested settings pass their full dotted name.
result<std::vector<std::string>> read_text_list(const json& value, const std::string& key) {
    if (!value.is_array()) return fail("invalid type for updater setting `" + key + "`: expected a list of strings");
    std::vector<std::string> items;
    for (const auto& item : value) {
        if (!item.is_string()) return fail("invalid type for updater setting `" + key + "`: expected a list of strings");
        items.push_back(item.get<std::string>());
    }
    return items;
}

// The match is exact, case included: "Quiet" is refused. A value that is not a string falls
// through to the same failure.
result<install_mode> read_install_mode(const json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "basicUi") return install_mode::basic_ui;
        if (text == "quiet") return install_mode::quiet;
        if (text == "passive") return install_mode::passive;
    }
    return fail("invalid value for updater setting `windows.installMode`: expected one of `basicUi`, `quiet`, `passive`");
}

}  // namespace

result<update_settings> read_updater_section(const json* section) {
    update_settings settings;
    if (section == nullptr || section->is_null()) return settings;
    if (!section->is_object()) return fail("invalid type for the updater configuration: expected an object");

    // Pairs each key with the member it fills, so a new flag needs only a row here. The loop below
    // passes false as the fallback, which overrides whatever default the struct gives the member.
    const struct {
        const char* key;
        bool update_settings::*field;
    } flags[] = {
        {"allowDowngrades", &update_settings::allow_downgrades},
        {"requireSignedVersion", &update_settings::require_signed_version},
        {"dangerousAcceptInvalidCerts", &update_settings::accept_invalid_certificates},
        {"dangerousAcceptInvalidHostnames", &update_settings::accept_invalid_hostnames},
        {"dangerousInsecureTransportProtocol", &update_settings::allow_insecure_transport},
    };
    for (const auto& flag : flags) {
        auto value = read_flag(*section, flag.key, false);
        if (!value) return value.failure();
        settings.*flag.field = *value;
    }

    // Only the JSON type is checked here; text that is not valid Base64 is stored as it stands.
    if (const auto pubkey = section->find("pubkey"); pubkey != section->end() && !pubkey->is_null()) {
        if (!pubkey->is_string()) return fail("invalid type for updater setting `pubkey`: expected a string");
        settings.public_key = pubkey->get<std::string>();
    }

    if (const auto windows = section->find("windows"); windows != section->end() && !windows->is_null()) {
        if (!windows->is_object()) return fail("invalid type for updater setting `windows`: expected an object");
        if (const auto mode = windows->find("installMode"); mode != windows->end() && !mode->is_null()) {
            auto parsed = read_install_mode(*mode);
            if (!parsed) return parsed.failure();
            settings.mode = *parsed;
        }
        if (const auto args = windows->find("installerArgs"); args != windows->end() && !args->is_null()) {
            auto list = read_text_list(*args, "windows.installerArgs");
            if (!list) return list.failure();
            settings.installer_arguments = std::move(*list);
        }
    }

    if (const auto endpoints = section->find("endpoints"); endpoints != section->end() && !endpoints->is_null()) {
        auto list = read_text_list(*endpoints, "endpoints");
        if (!list) return list.failure();
        for (const auto& endpoint : *list) {
            auto parsed = parse_absolute_url(endpoint);
            if (!parsed) return parsed.failure();
            if (parsed->scheme != "https" && !settings.allow_insecure_transport) return fail(insecure_endpoint_message);
            // Kept as the parser serialises it: braces of template variables in a path are then
            // percent-encoded, which the template filling expects.
            settings.endpoints.push_back(std::move(parsed->href));
        }
    }
    return settings;
}

}  // namespace zuvo::update
