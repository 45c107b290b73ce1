/*
 * Fetches an offered package into memory and hands it out only once its signature is verified. A
 * failed session or request, a refused status and a body error all return before that step, so a
 * partial body is neither verified nor returned.
 */
#include "src/update/download_update.h"

#include "src/update/package_signature.h"
#include "support/http/reason_phrase.h"

namespace zuvo::update {

std::string download_status_message(int status) {
    return "Download request failed with status: " + std::to_string(status) + " " + std::string(http::reason_phrase(status));
}

result<std::string> download_update(const update_offer& offer, const session_factory& sessions, const download_hooks& hooks) {
    const update_settings& settings = offer.settings;
    http::get_options request;
    request.headers = with_accept_header(settings.extra_headers, "application/octet-stream");
    // Only the pointer is passed on: the flag has to outlive this call.
    request.cancel = hooks.cancel;
    request.on_progress = hooks.on_progress;
    request.max_body_bytes = settings.package_max_bytes;

    auto session = sessions(updater_client_options(settings));
    if (!session) return session.failure();
    auto answer = (*session)->get(offer.package_url, request);
    if (!answer) return answer.failure();
    if (answer->status < 200 || answer->status > 299) return fail(download_status_message(answer->status));
    // Comes after the status test, so an error page that also broke off is reported by its status.
    if (answer->body_error) return fail(*answer->body_error);

    std::string package = std::move(answer->body);
    if (auto verified = verify_package_signature(package, offer.signature, settings.public_key, offer.version,
                                                 settings.require_signed_version);
        !verified) {
        return verified.failure();
    }
    return package;
}

}  // namespace zuvo::update
