#pragma once
// Names of the single-instance objects, each the identifier and a fixed suffix.
#include <string>
#include <string_view>

#include "framework/process_services.h"

namespace zuvo::app {

inline fw::instance_names instance_names_for(std::string_view identifier) {
    const std::string id(identifier);
    return {id + "-sim", id + "-siw", id + "-sic"};
}

}  // namespace zuvo::app
