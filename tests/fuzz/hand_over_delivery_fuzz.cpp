// A whole hand-over as the running copy receives it: the frame's kind (first four bytes) and
// payload are decoded and handed to the real program on the headless backend. Nothing may crash,
// and the main window may only be sent to pages of the planner origin.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "src/single_instance/hand_over.h"
#include "src/single_instance/hand_over_payload.h"
#include "tests/fuzz/headless_app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t raw = 0;
    std::memcpy(&raw, data, 4);
    // Mostly the kind that is sent, sometimes the older one.
    const std::uint32_t kind = raw % 4 == 0 ? zuvo::app::payload_kind_bar_separated : zuvo::app::payload_kind_zero_separated;
    const std::string_view payload(reinterpret_cast<const char*>(data) + 4, size - 4);
    const auto handed = zuvo::app::decode_hand_over_payload(kind, payload);
    if (!handed) return 0;

    const auto& program = zuvo::fuzzing::shared_headless_app();
    program.forget_calls();
    zuvo::app::on_hand_over(program.handle(), handed->arguments, handed->working_folder);
    program.require_planner_navigations_only(payload);
    return 0;
}
