// The "deep-link://new-url" event's payload, as a hand-over or a link click could bring it, read
// by the real program on the headless backend. Nothing may crash, and the main window may only be
// sent to pages of the planner origin.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/navigation/deep_link_component.h"
#include "src/navigation/deep_link_intake.h"
#include "tests/fuzz/headless_app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& program = zuvo::fuzzing::shared_headless_app();
    program.forget_calls();
    const std::string payload(reinterpret_cast<const char*>(data), size);
    zuvo::navigation::on_new_url_event(program.handle(), {std::string(zuvo::navigation::new_url_event), payload});
    program.require_planner_navigations_only(payload);
    return 0;
}
