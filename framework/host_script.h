#pragma once
// Page scripts that call the host. Such a script is a JavaScript function expression of one
// parameter, `invoke`: invoke(command, args) sends one host command call and returns a promise of
// its answer. Each backend runs the script with the invoke of its own command channel, so the
// script names no backend's page API and leaves no name behind in the page.
#include <string>
#include <string_view>

namespace zuvo::fw {

// The statement that calls `host_script` with `host_function`, a function expression.
std::string call_with_host_function(std::string_view host_script, std::string_view host_function);

}  // namespace zuvo::fw
