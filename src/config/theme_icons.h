#pragma once
// The program's icons for the desktop's icon theme, at the sizes the repository has.
#include <vector>

#include "framework/os_services.h"

namespace zuvo::config {

std::vector<fw::program_icon> theme_icons();

}  // namespace zuvo::config
