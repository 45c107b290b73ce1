#pragma once
// Window geometry in physical pixels, as the window system reports it.
#include <cstdint>

namespace zuvo::fw {

struct physical_size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const physical_size&) const = default;
};

struct physical_position {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const physical_position&) const = default;
};

struct logical_size {
    double width = 0;
    double height = 0;
};

// One attached monitor: its whole area in physical pixels of the virtual screen.
struct monitor {
    physical_position position;
    physical_size size;
    double scale_factor = 1.0;
};

}  // namespace zuvo::fw
