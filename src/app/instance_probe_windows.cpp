/*
 * Decides through the named mutex whether this process stays or hands over and exits, working
 * directly on the Win32 lock type. The copy that gets the lock from settle_windows_instance passes
 * it to receive_hand_overs, which decodes what later copies send under the same names.
 */
#include "src/app/instance_probe_windows.h"

#include "framework/win32/hand_over_sender.h"
#include "framework/win32/wide_text.h"
#include "src/app/instance_names.h"

namespace zuvo::app {

fw::win32::instance_names windows_instance_names(std::string_view identifier) {
    return {fw::win32::widen(instance_lock_name(identifier)), fw::win32::widen(message_window_class_name(identifier)),
            fw::win32::widen(hand_over_channel_name(identifier))};
}

void hand_over_to_running_window(const fw::win32::instance_names& names, std::string_view working_folder,
                                 const std::vector<std::string>& arguments) {
    (void)fw::win32::send_hand_over(names, payload_kind_zero_separated,
                                    encode_hand_over_payload(working_folder, arguments));
}

std::optional<fw::win32::instance_lock> settle_windows_instance(const fw::win32::instance_names& names,
                                                                const std::vector<std::string>& arguments,
                                                                const std::string& working_folder,
                                                                const std::function<void()>& before_exit,
                                                                const std::function<void(int)>& exit_process) {
    // A failure and an empty success differ: the first returns without a lock and lets the program
    // go on, the second means another copy is running.
    auto lock = fw::win32::instance_lock::try_acquire(names);
    if (!lock) return std::nullopt;
    if (*lock) return std::move(*lock);
    // The hand-over is sent before the cleanup in before_exit, and the exit comes last.
    hand_over_to_running_window(names, working_folder, arguments);
    if (before_exit) before_exit();
    exit_process(0);
    return std::nullopt;  // only when exit_process returns, as in tests
}

result<void> receive_hand_overs(fw::win32::instance_lock& lock, std::function<void(const hand_over&)> receive) {
    return lock.open_message_window([receive = std::move(receive)](std::uint32_t kind, std::string_view payload) {
        // An activation token, kind 1544, decodes to nothing here and is dropped.
        if (auto handed = decode_hand_over_payload(kind, payload)) receive(*handed);
    });
}

}  // namespace zuvo::app
