#include "src/update/updater_component.h"

namespace zuvo::update {

result<void> updater_component::initialize(fw::app_handle, const nlohmann::json* section) {
    auto settings = read_updater_section(section);
    if (!settings) return settings.failure();
    settings_ = std::move(*settings);
    return {};
}

}  // namespace zuvo::update
