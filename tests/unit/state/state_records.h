#pragma once
// The state file text of one standard record, for tests that edit it one key at a time.
#include <string>

#include "src/state/window_record.h"

namespace zuvo::state::testing {

// One valid record with every key, in the written order.
inline std::string record_members(const std::string& width = "800", const std::string& x = "10",
                                  const std::string& maximized = "false") {
    return R"("width":)" + width + R"(,"height":600,"x":)" + x +
           R"(,"y":20,"prev_x":-5,"prev_y":-6,"maximized":)" + maximized +
           R"(,"visible":true,"decorated":true,"fullscreen":false)";
}

// A state file holding `members` as the main window's record.
inline std::string main_file(const std::string& members) { return R"({"main":{)" + members + "}}"; }

// What record_members() reads as.
inline const window_record standard_record{.width = 800, .height = 600, .x = 10, .y = 20, .prev_x = -5, .prev_y = -6};

}  // namespace zuvo::state::testing
