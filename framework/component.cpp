#include "framework/component.h"

#include "framework/application.h"

namespace zuvo::fw {

void component::on_window_created(app_handle, window&) {}
void component::on_window_event(app_handle, window&, const window_event&) {}
void component::on_exit(app_handle) {}

result<void> require_map_section(const nlohmann::json* section) {
    if (section && !section->is_null() && !section->is_object()) return fail("invalid type: expected a map");
    return {};
}

}  // namespace zuvo::fw
