#include "src/update/updater_component.h"

#include "src/update/http_session.h"

namespace zuvo::update {

result<void> updater_component::initialize(fw::app_handle app, const nlohmann::json* section) {
    auto settings = read_updater_section(section);
    if (!settings) return settings.failure();
    settings->user_agent = updater_user_agent(name(), app.config().version_text);
    settings_ = std::move(*settings);
    return {};
}

}  // namespace zuvo::update
