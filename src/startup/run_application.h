#pragma once
// What the GUI module runs: builds the application with its six components and runs it.
#include <memory>

#include "framework/application.h"
#include "framework/platform.h"
#include "src/startup/launch.h"

namespace zuvo::lib {

// The framework's view of the configuration, with the built-in pages, icon and grant table.
fw::app_config framework_config(const config::configuration& configuration, const fw::os_services& os);

// The six components in their fixed order, and the set-up step.
fw::app_builder make_builder(std::unique_ptr<fw::instance_lock> lock = nullptr);

// Builds and runs; never returns: the process ends inside.
[[noreturn]] void run_application(launch& started, std::unique_ptr<fw::platform> backend);

}  // namespace zuvo::lib
