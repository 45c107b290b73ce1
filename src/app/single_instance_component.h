#pragma once
// The "single-instance" component: one running copy per user session. The running copy holds
// the lock and listens on the hand-over channel; each hand-over reaches the callback on the UI
// thread, and the second copy's send returns once the callback has.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/component.h"
#include "framework/posix/hand_over_channel.h"
#include "framework/posix/instance_lock.h"
#include "src/app/instance_probe.h"

namespace zuvo::app {

using hand_over_callback =
    std::function<void(const fw::app_handle& app, const std::vector<std::string>& arguments, const std::string& cwd)>;

class single_instance_component : public fw::component {
public:
    // `adopted` is the lock when the executable has already taken it; otherwise the component
    // takes it itself while it is initialised.
    explicit single_instance_component(hand_over_callback callback,
                                       std::optional<fw::posix::instance_lock> adopted = std::nullopt,
                                       std::function<void(int)> exit_process = {});
    std::string_view name() const override { return "single-instance"; }
    result<void> initialize(fw::app_handle app, const nlohmann::json* section) override;
    void release() override;
    // Takes the lock and the channel again after a clean-up whose exit did not happen. When
    // another copy took the lock meanwhile, this one runs on without it.
    void resume(fw::app_handle app) override;

private:
    void listen(const fw::app_handle& app);

    void deliver(const fw::app_handle& app, const fw::posix::hand_over_message& message);

    hand_over_callback callback_;
    std::optional<fw::posix::instance_lock> lock_;
    std::function<void(int)> exit_process_;
    std::unique_ptr<fw::posix::hand_over_listener> listener_;
    std::optional<instance_paths> paths_;  // set once the runtime folder is known
};

}  // namespace zuvo::app
