#include "src/app/single_instance_component.h"

namespace zuvo::app {

result<void> single_instance_component::initialize(fw::app_handle, const nlohmann::json* section) {
    if (section && !section->is_null() && !section->is_object()) return fail("invalid type: expected a map");
    return {};
}

void single_instance_component::release() {}

}  // namespace zuvo::app
