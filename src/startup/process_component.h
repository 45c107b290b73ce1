#pragma once
// The "process" component: the host commands "exit" (with an integer `code`) and "restart".
#include "framework/component.h"

namespace zuvo::lib {

class process_component : public fw::component {
public:
    std::string_view name() const override { return "process"; }
    result<void> initialize(fw::app_handle app, const nlohmann::json* section) override;
    std::vector<fw::command_definition> commands() override;
};

}  // namespace zuvo::lib
