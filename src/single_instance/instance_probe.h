#pragma once
// Settles which copy this process is, before anything of the GUI stack is loaded: the running
// copy keeps the lock; a second copy hands its arguments and working folder to the running one
// and ends with exit code 0.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/process_services.h"

namespace zuvo::app {

// Sends the arguments (program path first) and the working folder (empty when it cannot be had)
// to the running copy as one hand-over of kind 1543. Every outcome, delivered, refused, timed
// out or nobody found, counts the same.
void hand_over_to_running_copy(fw::process_services& process, const fw::instance_names& names,
                               const std::vector<std::string>& arguments);

// The lock when this process is the running copy; null when the lock cannot be had at all (the
// program then runs without single-instance protection). A second copy does not return: it hands
// over, runs `before_exit` and ends with exit code 0.
std::unique_ptr<fw::instance_lock> settle_instance(fw::process_services& process, const fw::instance_names& names,
                                                   const std::vector<std::string>& arguments,
                                                   const std::function<void()>& before_exit);

}  // namespace zuvo::app
