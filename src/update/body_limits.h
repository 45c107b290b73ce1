#pragma once
// The most the updater reads from an update host. A longer body ends its request as a body that
// broke off does, so a host that never stops sending cannot make the program grow without bound.
#include <cstddef>

#include "build_settings.h"

namespace zuvo::update {

// A release manifest is a few kilobytes; this leaves room for long release notes.
inline constexpr std::size_t manifest_limit_bytes = std::size_t{16} * 1024 * 1024;
// Large enough for any installer of this program (a build setting, so test builds can prove the
// limit without moving hundreds of megabytes). Also bounds what a zip entry may unpack to.
inline constexpr std::size_t package_limit_bytes = build::update_package_limit_bytes;

}  // namespace zuvo::update
