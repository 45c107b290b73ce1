#pragma once
// Names of the single-instance objects, each the identifier and a fixed suffix.
#include <string>
#include <string_view>

namespace zuvo::app {

inline std::string instance_lock_name(std::string_view identifier) { return std::string(identifier) + "-sim"; }
inline std::string hand_over_channel_name(std::string_view identifier) { return std::string(identifier) + "-siw"; }

}  // namespace zuvo::app
