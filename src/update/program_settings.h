#pragma once
// The update settings that the program and its build fix, laid over what the updater section
// gave: one function for the update task and the release checker, so the two cannot drift.
#include <string>
#include <vector>

#include "src/update/update_settings.h"

namespace zuvo::update {

// `current_arguments` starts with the program path.
void add_program_settings(update_settings& settings, std::vector<std::string> current_arguments,
                          std::string product_name, std::string current_version);

}  // namespace zuvo::update
