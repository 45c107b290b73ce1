#include "src/app/instance_probe.h"

#include <unistd.h>

#include <climits>

#include "framework/posix/hand_over_channel.h"
#include "src/app/hand_over_payload.h"
#include "src/app/instance_names.h"

namespace zuvo::app {

namespace {

std::string working_folder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

}  // namespace

instance_paths instance_paths_in(const std::filesystem::path& runtime_folder, std::string_view identifier) {
    return {runtime_folder / instance_lock_name(identifier), runtime_folder / hand_over_channel_name(identifier)};
}

void hand_over_to_running_copy(const instance_paths& paths, const std::vector<std::string>& arguments) {
    const fw::posix::hand_over_message message{payload_kind_zero_separated,
                                               encode_hand_over_payload(working_folder(), arguments)};
    (void)fw::posix::send_hand_over(paths.channel, message);
}

std::optional<fw::posix::instance_lock> settle_instance(const instance_paths& paths,
                                                        const std::vector<std::string>& arguments,
                                                        const std::function<void()>& before_exit,
                                                        const std::function<void(int)>& exit_process) {
    auto lock = fw::posix::instance_lock::try_acquire(paths.lock);
    if (!lock) return std::nullopt;
    if (*lock) return std::move(*lock);
    hand_over_to_running_copy(paths, arguments);
    if (before_exit) before_exit();
    exit_process(0);
    return std::nullopt;  // only when exit_process returns, as in tests
}

}  // namespace zuvo::app
