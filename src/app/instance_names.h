#pragma once
// Names of the single-instance objects, each the identifier and a fixed suffix.
#include <string>
#include <string_view>

namespace zuvo::app {

inline std::string instance_lock_name(std::string_view identifier) { return std::string(identifier) + "-sim"; }
// The hand-over channel's name, which is also the Windows message window's title.
inline std::string hand_over_channel_name(std::string_view identifier) { return std::string(identifier) + "-siw"; }
inline std::string message_window_class_name(std::string_view identifier) { return std::string(identifier) + "-sic"; }

}  // namespace zuvo::app
