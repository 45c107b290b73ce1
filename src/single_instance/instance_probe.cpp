#include "src/single_instance/instance_probe.h"

#include "src/single_instance/hand_over_payload.h"

namespace zuvo::app {

void hand_over_to_running_copy(fw::process_services& process, const fw::instance_names& names,
                               const std::vector<std::string>& arguments) {
    // The token goes first, on its own: a running copy of an older version answers and ignores it.
    // When that send fails the running copy is gone or hung, and the arguments would fare alike.
    if (const std::string token = process.activation_token(); decode_activation_token(token))
        if (!process.send_hand_over(names, {payload_kind_activation_token, token})) return;
    (void)process.send_hand_over(
        names, {payload_kind_zero_separated, encode_hand_over_payload(process.working_folder(), arguments)});
}

std::unique_ptr<fw::instance_lock> settle_instance(fw::process_services& process, const fw::instance_names& names,
                                                   const std::vector<std::string>& arguments,
                                                   const std::function<void()>& before_exit) {
    auto lock = process.lock_instance(names);
    if (!lock) return nullptr;
    if (*lock) return std::move(**lock);
    hand_over_to_running_copy(process, names, arguments);
    if (before_exit) before_exit();
    process.end_process(0);
    return nullptr;  // only when end_process returns, as in tests
}

}  // namespace zuvo::app
