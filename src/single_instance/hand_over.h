#pragma once
// What the running copy does when a second start hands it its arguments.
#include <string>
#include <vector>

#include "framework/application.h"

namespace zuvo::app {

// `arguments` starts with the second copy's program path; the working folder is not used. The
// activation token, when the second copy's launcher gave one, lets the window take the focus.
void on_hand_over(const fw::app_handle& app, const std::vector<std::string>& arguments,
                  const std::string& working_folder, const std::string& activation_token = {});

}  // namespace zuvo::app
