/*
 * Puts a script inside a guarded block, where its let and const declarations stay local.
 */
#include "framework/top_frame_script.h"

namespace zuvo::fw {

std::string top_frame_only(std::string_view script) {
    std::string wrapped = "if (";
    wrapped += top_frame_guard;
    wrapped += ") {\n";
    wrapped += script;
    wrapped += "\n}";
    return wrapped;
}

}  // namespace zuvo::fw
