#pragma once
// What is remembered of one window between runs, and the cache of those records by window label.
#include <cstdint>
#include <map>
#include <string>

namespace zuvo::state {

// Geometry in physical pixels: the inner (client-area) size and the outer top-left corner in
// virtual-screen coordinates. prev_x/prev_y hold the position before the most recent move, so a
// window that was maximised (which moves it to its monitor's corner) can be put back where it was.
struct window_record {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t prev_x = 0;
    std::int32_t prev_y = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;

    bool operator==(const window_record&) const = default;
};

// The record of a window nothing is known about; wherever records are applied it counts as none.
inline bool is_empty_record(const window_record& record) { return record == window_record{}; }

// Window label to record.
using record_cache = std::map<std::string, window_record, std::less<>>;

}  // namespace zuvo::state
