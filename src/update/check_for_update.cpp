#include "src/update/check_for_update.h"

#include "src/update/absolute_url.h"
#include "src/update/endpoint_template.h"
#include "src/update/platform_key.h"
#include "src/update/release_manifest.h"
#include "src/update/update_log.h"
#include "src/update/version_rule.h"
#include "support/http/reason_phrase.h"
#include "support/json/strict_json.h"
#include "support/semver.h"

namespace zuvo::update {
namespace {

bool is_success(int status) { return status >= 200 && status <= 299; }

std::string status_text(int status) { return std::to_string(status) + " " + std::string(http::reason_phrase(status)); }

}  // namespace

result<std::optional<update_offer>> check_for_update(const update_settings& settings, const session_factory& sessions) {
    auto current = semver::parse(settings.current_version);
    if (!current) return fail("the current version " + settings.current_version + " is not a semantic version: " + current.message());

    http::get_options request;
    request.headers = with_accept_header(settings.extra_headers, "application/json");
    request.max_body_bytes = settings.manifest_max_bytes;
    const template_values values{settings.current_version, settings.target, settings.arch, settings.installer_kind};

    std::optional<error> remembered;
    std::optional<release_manifest> manifest;
    for (const auto& endpoint : settings.endpoints) {
        auto url = parse_absolute_url(fill_endpoint_template(endpoint, values));
        if (!url) return url.failure();
        auto session = sessions(updater_client_options(settings));
        if (!session) return session.failure();

        auto answer = (*session)->get(url->href, request);
        if (!answer) {
            remembered = answer.failure();
            continue;
        }
        if (!is_success(answer->status)) {
            log_update_reason("the update endpoint " + url->href + " answered " + status_text(answer->status));
            continue;
        }
        if (answer->status == 204) {
            log_update_reason("the update endpoint " + url->href + " offers no release (" + status_text(204) + ")");
            return std::optional<update_offer>{};
        }
        if (answer->body_error) return fail(*answer->body_error);

        auto document = json::parse_strict_json(answer->body);
        if (!document) return document.failure();
        auto read = read_release_manifest(*document);
        if (!read) {
            remembered = read.failure();
            continue;
        }
        manifest = std::move(*read);
        break;
    }
    if (!manifest) return remembered ? *remembered : fail(no_valid_manifest_message);

    if (!is_update(*current, manifest->version, settings.allow_downgrades)) {
        log_update_reason("no newer release: the update endpoint offers " + semver::to_string(manifest->version) +
                          ", this program is " + settings.current_version);
        return std::optional<update_offer>{};
    }

    const auto keys = candidate_platform_keys(settings.target, settings.arch, settings.installer_kind);
    for (const auto& key : keys) {
        if (auto entry = entry_for_platform(*manifest, key)) {
            return std::optional<update_offer>(update_offer{settings.current_version, semver::to_string(manifest->version),
                                                            std::move(entry->url), std::move(entry->signature), settings,
                                                            key});
        }
    }
    return fail("the platform `" + keys.front() + "` was not found on the updater response");
}

}  // namespace zuvo::update
