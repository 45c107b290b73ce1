#include "src/update/release_manifest.h"

#include "src/update/absolute_url.h"

namespace zuvo::update {
namespace {

using json = nlohmann::json;

const char* type_name(const json& value) { return value.type_name(); }

// A number in "notes" reads: invalid type for field `notes`: number, expected a string.
error wrong_type(std::string_view field, const json& value, std::string_view expected) {
    return fail("invalid type for field `" + std::string(field) + "`: " + type_name(value) + ", expected " +
                std::string(expected));
}

// An optional string field: absent and null both read as nothing.
result<std::optional<std::string>> optional_string(const json& object, std::string_view field) {
    const auto found = object.find(field);
    // The `end()` test must come first, since an iterator at the end cannot be dereferenced.
    if (found == object.end() || found->is_null()) return std::optional<std::string>{};
    if (!found->is_string()) return wrong_type(field, *found, "a string");
    return std::optional<std::string>(found->get<std::string>());
}

result<semver::version> read_version(const json& object) {
    const auto version = object.find("version");
    const auto name = object.find("name");
    // "name" is another spelling of the same field, so giving both repeats it.
    if (version != object.end() && name != object.end()) return fail("duplicate field `version`");
    // Equals `end()` only when neither spelling is present. Errors from here on say `version` even
    // if the text came from "name".
    const auto field = version != object.end() ? version : name;
    if (field == object.end()) return fail("missing field `version`");
    // A null version fails here as a wrong type; only optional fields read null as absent.
    if (!field->is_string()) return wrong_type("version", *field, "a semantic version string");

    std::string_view text = field->get_ref<const std::string&>();
    // Drops each leading 'v', so "v1.2.0" parses as "1.2.0". A text of nothing but 'v' gives npos,
    // which `std::min` cuts to the text's length; the view becomes empty and is refused as a
    // version.
    text.remove_prefix(std::min(text.find_first_not_of('v'), text.size()));
    auto parsed = semver::parse(text);
    if (!parsed) return fail("invalid value for `version`: " + parsed.message());
    return parsed;
}

result<std::string> read_package_url(const json& value, std::string_view field) {
    if (!value.is_string()) return wrong_type(field, value, "a URL string");
    const auto& text = value.get_ref<const std::string&>();
    // Parsing serves only as a check; the URL is returned exactly as the manifest spells it.
    if (auto parsed = parse_absolute_url(text); !parsed) return fail("invalid value for `" + std::string(field) + "`: " + parsed.message());
    return text;
}

// Both fields are required, and null counts as a wrong type for either. The platform key goes into
// the messages for a missing field, so that a manifest with many platforms shows which entry is at
// fault.
result<platform_entry> read_platform_entry(const std::string& key, const json& value) {
    if (!value.is_object()) return wrong_type("platforms." + key, value, "an object");
    platform_entry entry;
    const auto url = value.find("url");
    if (url == value.end()) return fail("missing field `url` in platform `" + key + "`");
    auto url_text = read_package_url(*url, "url");
    if (!url_text) return url_text.failure();
    entry.url = std::move(*url_text);
    const auto signature = value.find("signature");
    if (signature == value.end()) return fail("missing field `signature` in platform `" + key + "`");
    if (!signature->is_string()) return wrong_type("signature", *signature, "a string");
    entry.signature = signature->get<std::string>();
    return entry;
}

}  // namespace

result<release_manifest> read_release_manifest(const json& document) {
    if (!document.is_object()) return fail(std::string("invalid type: ") + type_name(document) + ", expected a release manifest object");
    release_manifest manifest;

    auto version = read_version(document);
    if (!version) return version.failure();
    manifest.version = std::move(*version);

    auto notes = optional_string(document, "notes");
    if (!notes) return notes.failure();
    manifest.notes = std::move(*notes);

    auto pub_date_text = optional_string(document, "pub_date");
    if (!pub_date_text) return pub_date_text.failure();
    // The outer result has been checked above; this tests the optional inside it. A date that is
    // present but malformed fails the manifest instead of being dropped.
    if (*pub_date_text) {
        auto pub_date = rfc3339::parse(**pub_date_text);
        if (!pub_date) return fail("invalid value for `pub_date`: " + pub_date.message());
        manifest.pub_date = *pub_date;
    }

    const auto platforms = document.find("platforms");
    if (platforms != document.end() && !platforms->is_null()) {
        if (!platforms->is_object()) return wrong_type("platforms", *platforms, "an object");
        std::map<std::string, platform_entry> entries;
        // Entries for other platforms are read too, so one malformed entry fails the manifest for
        // every program that reads it.
        for (const auto& [key, value] : platforms->items()) {
            auto entry = read_platform_entry(key, value);
            if (!entry) return entry.failure();
            entries.emplace(key, std::move(*entry));
        }
        manifest.platforms = std::move(entries);
        // Returning here leaves the top-level pair unread. An empty "platforms" object also ends
        // here, and then no key finds a package.
        return manifest;
    }

    // Without "platforms" one package serves every platform.
    const auto url = document.find("url");
    if (url == document.end() || url->is_null()) return fail("the `url` field was not set on the updater response");
    auto url_text = read_package_url(*url, "url");
    if (!url_text) return url_text.failure();
    manifest.url = std::move(*url_text);
    auto signature = optional_string(document, "signature");
    if (!signature) return signature.failure();
    // The signature is required in this shape, though `optional_string` lets it be absent: absent
    // and null both arrive as an empty optional and fail here.
    if (!*signature) return fail("the `signature` field was not set on the updater response");
    manifest.signature = std::move(*signature);
    return manifest;
}

std::optional<platform_entry> entry_for_platform(const release_manifest& manifest, const std::string& platform_key) {
    // When there is a map it decides alone: a key it lacks yields nothing, with no fallback to the
    // top-level pair. The entry is returned as a copy and does not depend on the manifest's
    // lifetime.
    if (manifest.platforms) {
        const auto found = manifest.platforms->find(platform_key);
        if (found == manifest.platforms->end()) return std::nullopt;
        return found->second;
    }
    if (manifest.url && manifest.signature) return platform_entry{*manifest.url, *manifest.signature};
    return std::nullopt;
}

}  // namespace zuvo::update
