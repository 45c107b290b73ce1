#pragma once
// Process and single-instance services on Windows: CreateThread with a reserved stack,
// ExitProcess, the program's own exports, a named mutex and the hidden message window.
#include "framework/process_services.h"

namespace zuvo::fw::win32 {

class win32_process : public process_services {
public:
    std::vector<std::string> arguments() const override;
    std::string working_folder() const override;
    result<std::filesystem::path> program_path() const override;
    std::string activation_token() const override;
    result<void> run_on_large_stack(std::size_t stack_bytes, const std::function<void()>& job) override;
    void end_process(int code) override;
    result<void> restart(const std::vector<std::string>& arguments) override;
    result<void*> load_module_entry(const std::string& module_file, const std::string& entry) override;
    // The Windows program runs its update path in its own process: it starts no helper.
    result<std::string> run_helper(const std::string&, std::string_view, std::size_t) override {
        return fail("helper programs are not run on this platform");
    }
    void end_with_starter() override {}
    result<std::optional<std::unique_ptr<fw::instance_lock>>> lock_instance(const instance_names& names) override;
    result<void> send_hand_over(const instance_names& names, const hand_over_message& message) override;
    result<std::unique_ptr<fw::hand_over_listener>> listen_for_hand_overs(fw::instance_lock& lock,
                                                                          const instance_names& names,
                                                                          hand_over_delivery deliver) override;
};

}  // namespace zuvo::fw::win32
