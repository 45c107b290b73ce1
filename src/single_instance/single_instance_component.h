#pragma once
// The "single-instance" component: one running copy per user session. The running copy holds
// the lock and listens on the hand-over channel; each hand-over reaches the callback on the UI
// thread, and the second copy's send returns once the callback has.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/component.h"
#include "framework/process_services.h"

namespace zuvo::app {

// `activation_token` is the one the second copy's launcher gave it, or empty.
using hand_over_callback = std::function<void(const fw::app_handle& app, const std::vector<std::string>& arguments,
                                              const std::string& cwd, const std::string& activation_token)>;

class single_instance_component : public fw::component {
public:
    // `adopted` is the lock when the program has already taken it; otherwise the component takes
    // it itself while it is initialised, through the application's process services.
    explicit single_instance_component(hand_over_callback callback, std::unique_ptr<fw::instance_lock> adopted = {});
    std::string_view name() const override { return "single-instance"; }
    result<void> initialize(fw::app_handle app, const nlohmann::json* section) override;
    void release() override;
    // Takes the lock and the channel again after a clean-up whose exit did not happen. When
    // another copy took the lock meanwhile, this one runs on without it.
    void resume(fw::app_handle app) override;

private:
    void listen(const fw::app_handle& app);
    void deliver(const fw::app_handle& app, const fw::hand_over_message& message);

    hand_over_callback callback_;
    std::unique_ptr<fw::instance_lock> lock_;
    std::unique_ptr<fw::hand_over_listener> listener_;
    std::optional<fw::instance_names> names_;  // set once initialised
    std::thread::id ui_thread_;
    // Deliveries come one at a time: a token waits here for the hand-over that follows it.
    std::string pending_token_;
};

}  // namespace zuvo::app
