#pragma once
// The "single-instance" component: one running copy per user session. The running copy holds
// the lock and listens on the hand-over channel; each hand-over goes to the callback on the UI
// thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/component.h"

namespace zuvo::app {

using hand_over_callback =
    std::function<void(const fw::app_handle& app, const std::vector<std::string>& arguments, const std::string& cwd)>;

class single_instance_component : public fw::component {
public:
    explicit single_instance_component(hand_over_callback callback) : callback_(std::move(callback)) {}
    std::string_view name() const override { return "single-instance"; }
    result<void> initialize(fw::app_handle app, const nlohmann::json* section) override;
    void release() override;

private:
    hand_over_callback callback_;
};

}  // namespace zuvo::app
