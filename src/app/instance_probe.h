#pragma once
// Settles which copy this process is, before anything of the GUI stack is loaded: the running
// copy keeps the lock; a second copy hands its arguments and working folder to the running one
// and ends with exit code 0.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/posix/instance_lock.h"

namespace zuvo::app {

struct instance_paths {
    std::filesystem::path lock;
    std::filesystem::path channel;
};

instance_paths instance_paths_in(const std::filesystem::path& runtime_folder, std::string_view identifier);

// Sends the arguments and the working folder (empty when it cannot be had) to the running copy.
// Every outcome, delivered, refused, timed out or nobody found, counts the same.
void hand_over_to_running_copy(const instance_paths& paths, const std::vector<std::string>& arguments);

// The lock when this process is the running copy; nothing when the lock cannot be had at all (the
// program then runs without single-instance protection). A second copy does not return: it hands
// over, runs `before_exit` and ends with exit code 0.
std::optional<fw::posix::instance_lock> settle_instance(const instance_paths& paths,
                                                        const std::vector<std::string>& arguments,
                                                        const std::function<void()>& before_exit,
                                                        const std::function<void(int)>& exit_process);

}  // namespace zuvo::app
