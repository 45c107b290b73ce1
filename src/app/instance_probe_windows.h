#pragma once
// Settles which copy this process is on Windows: the running copy keeps the named mutex and
// opens the message window; a second copy hands its arguments and working folder to the running
// one and ends with exit code 0.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/win32/instance_lock.h"
#include "src/app/hand_over_payload.h"

namespace zuvo::app {

fw::win32::instance_names windows_instance_names(std::string_view identifier);

// Sends the arguments (program path first) and the working folder as one hand-over of kind 1543.
// Every outcome, delivered, refused, timed out or nobody found, counts the same.
void hand_over_to_running_window(const fw::win32::instance_names& names, std::string_view working_folder,
                                 const std::vector<std::string>& arguments);

// The lock when this process is the running copy; nothing when the mutex cannot be created at
// all (the program then runs without single-instance protection). A second copy does not return:
// it hands over, runs `before_exit` and ends through `exit_process` with code 0.
std::optional<fw::win32::instance_lock> settle_windows_instance(const fw::win32::instance_names& names,
                                                                const std::vector<std::string>& arguments,
                                                                const std::string& working_folder,
                                                                const std::function<void()>& before_exit,
                                                                const std::function<void(int)>& exit_process);

// Opens the running copy's message window: each hand-over of a known kind reaches `receive`,
// decoded, inside the window procedure; other kinds are ignored.
result<void> receive_hand_overs(fw::win32::instance_lock& lock, std::function<void(const hand_over&)> receive);

}  // namespace zuvo::app
