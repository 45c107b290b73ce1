#pragma once
// The temporary file a replacement writes first: the target's name, a dot and six letters or digits.
#include <cstddef>

namespace zuvo::files {

inline constexpr std::size_t temporary_suffix_length = 7;

}  // namespace zuvo::files
