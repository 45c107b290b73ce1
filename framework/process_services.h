#pragma once
// Process and single-instance services of the platform, with nothing of the GUI: what the small
// program needs before it knows whether it is the running copy, and what that copy keeps.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace zuvo::fw {

// The single-instance objects, each named after the identifier. Where a name lives is the
// platform's business: a file and a socket of the session's runtime folder, or the logon
// session's namespace and a message window.
struct instance_names {
    std::string lock;
    std::string channel;       // also the message window's title
    std::string window_class;  // of the message window, where there is one
};

// The largest hand-over payload a listener reads; a frame announcing more is refused whole.
inline constexpr std::size_t max_hand_over_payload_bytes = 1024 * 1024;

struct hand_over_message {
    std::uint64_t kind = 0;  // full width: Windows gives a pointer-wide one
    std::string payload;
};

// Held by the running copy for its whole life.
class instance_lock {
public:
    virtual ~instance_lock() = default;
    virtual void release() = 0;
};

class hand_over_listener {
public:
    virtual ~hand_over_listener() = default;
    // No hand-over reaches the delivery after this.
    virtual void stop() = 0;
};

// May be called on the thread that listened or on one of the listener's own; the second copy's
// send returns once it has.
using hand_over_delivery = std::function<void(const hand_over_message&)>;

class process_services {
public:
    virtual ~process_services() = default;

    // The arguments the process was started with, program path first.
    virtual std::vector<std::string> arguments() const = 0;
    // The current folder, or empty text when it cannot be had.
    virtual std::string working_folder() const = 0;
    virtual result<std::filesystem::path> program_path() const = 0;
    // What the launcher gave this start to let the running copy take the focus (a startup id or
    // an activation token), or empty text where the platform passes that right otherwise.
    virtual std::string activation_token() const = 0;

    // Runs `job` on a new thread with a stack of `stack_bytes` and waits for it; an error in the
    // system's words when the thread cannot be created.
    virtual result<void> run_on_large_stack(std::size_t stack_bytes, const std::function<void()>& job) = 0;
    // Ends the process at once with `code`: output flushed, nothing else run. Returns only in tests.
    virtual void end_process(int code) = 0;
    // Starts the program again with `arguments` in place of this process (or as a new one, then
    // ends this one); returns only when that failed.
    virtual result<void> restart(const std::vector<std::string>& arguments) = 0;
    // The address of `entry` in the module `module_file` beside the program (the GUI module); an
    // empty name means the program's own file. A loaded module stays loaded, in a scope of its own.
    virtual result<void*> load_module_entry(const std::string& module_file, const std::string& entry) = 0;
    // Runs `helper_file`, a program beside this one, with `input` on its standard input, and
    // returns its standard output (at most `max_output` bytes) once it has ended with exit code 0.
    // The caller waits; the helper ends at the latest when the calling thread does.
    virtual result<std::string> run_helper(const std::string& helper_file, std::string_view input,
                                           std::size_t max_output) = 0;
    // For a helper, first thing: it ends with the thread that started it, and it runs as
    // background work.
    virtual void end_with_starter() = 0;

    // The lock when no other copy holds it; nothing when one does; an error when it cannot be had.
    virtual result<std::optional<std::unique_ptr<instance_lock>>> lock_instance(const instance_names& names) = 0;
    // Looks for the running copy, sends one message and waits for its answer, within the times of
    // hand_over_timing. The error says which step failed; a second start treats all alike.
    virtual result<void> send_hand_over(const instance_names& names, const hand_over_message& message) = 0;
    // Opens the channel of the running copy holding `lock`.
    virtual result<std::unique_ptr<hand_over_listener>> listen_for_hand_overs(instance_lock& lock,
                                                                              const instance_names& names,
                                                                              hand_over_delivery deliver) = 0;
};

// This process's services on the platform the program was built for.
process_services& this_process();

}  // namespace zuvo::fw
