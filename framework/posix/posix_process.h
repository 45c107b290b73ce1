#pragma once
// Process and single-instance services on POSIX systems: a pthread with a large stack, _exit,
// execv, dlopen, an flock lock file and a Unix socket in the runtime folder.
#include <functional>

#include "framework/process_services.h"

namespace zuvo::fw::posix {

class posix_process : public process_services {
public:
    using folder_source = std::function<result<std::filesystem::path>()>;
    // `runtime_folder` names the folder of the lock and channel (the checked runtime folder
    // unless a test gives its own).
    explicit posix_process(folder_source runtime_folder = {});

    std::vector<std::string> arguments() const override;
    std::string working_folder() const override;
    result<std::filesystem::path> program_path() const override;
    std::string activation_token() const override;
    result<void> run_on_large_stack(std::size_t stack_bytes, const std::function<void()>& job) override;
    void end_process(int code) override;
    result<void> restart(const std::vector<std::string>& arguments) override;
    result<void*> load_module_entry(const std::string& module_file, const std::string& entry) override;
    result<std::string> run_helper(const std::string& helper_file, std::string_view input,
                                   std::size_t max_output) override;
    void end_with_starter() override;
    result<std::optional<std::unique_ptr<fw::instance_lock>>> lock_instance(const instance_names& names) override;
    result<void> send_hand_over(const instance_names& names, const hand_over_message& message) override;
    result<std::unique_ptr<fw::hand_over_listener>> listen_for_hand_overs(fw::instance_lock& lock,
                                                                          const instance_names& names,
                                                                      hand_over_delivery deliver) override;

private:
    folder_source runtime_folder_;
};

}  // namespace zuvo::fw::posix
