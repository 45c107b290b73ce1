#include "src/update/prepare_update.h"

#include "src/update/check_for_update.h"
#include "src/update/download_update.h"
#include "src/update/helper_messages.h"

namespace zuvo::update {

std::optional<placed_installer> prepare_update(const update_settings& settings, const install_environment& environment) {
    auto offer = check_for_update(settings);
    if (!offer || !*offer) return std::nullopt;
    auto package = download_update(**offer);
    if (!package) return std::nullopt;
    auto placed = place_installer(**offer, *package, environment);
    if (!placed) return std::nullopt;
    return *placed;
}

std::string answer_update_request(std::string_view request) {
    auto attempt = decode_attempt(request);
    if (!attempt) return {};
    install_environment environment;
    environment.temp_dir = attempt->temp_dir;
    environment.systemroot = attempt->systemroot;
    auto placed = prepare_update(attempt->settings, environment);
    return placed ? encode_installer(*placed) : std::string();
}

}  // namespace zuvo::update
