#pragma once
// Who the program is. Fixed when it is built.
#include <array>
#include <string_view>

namespace zuvo::config {

inline constexpr std::string_view product_name = "ZUVO";
inline constexpr std::string_view version_text = "2.9.0";
inline constexpr std::string_view identifier = "com.zuvojourneys.app";
inline constexpr std::string_view publisher = "Zuvo Journeys";
inline constexpr std::string_view description =
    "ZUVO for Mac and Windows: the ZUVO trip planner's site in a window of its own.";
inline constexpr std::string_view package_name = "zuvo-desktop";
// Read by the build: where the publisher answers for its packages (the Debian package's
// maintainer, the contact of its copyright file).
inline constexpr std::string_view publisher_address = "desktop@zuvojourneys.com";
// Read by the build (cmake/identity.cmake), not by the program: the built-in pages come from the
// front-end folder, relative to src/; the first icon file is the default window icon and the
// ".ico" one the Windows icon resource, relative to the source root.
inline constexpr std::string_view frontend_folder = "../shell";
inline constexpr std::array<std::string_view, 5> icon_files = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};

inline constexpr std::string_view start_path = "/dashboard";
inline constexpr std::string_view main_window_label = "main";
inline constexpr std::string_view deep_link_scheme = "zuvo-desktop";
inline constexpr std::string_view drag_region_attribute = "data-zuvo-drag-region";

}  // namespace zuvo::config
