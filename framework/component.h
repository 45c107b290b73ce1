#pragma once
// A unit registered with the application before it is built: it is initialised from its own
// configuration section, may offer host commands and page scripts, sees windows being created and
// their events, and takes part in the exit.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app_handle.h"
#include "framework/window.h"
#include "support/result.h"

namespace zuvo::fw {

// A host command's handler: the calling window and the call's arguments in, a JSON answer out.
using command_handler = std::function<result<nlohmann::json>(app_handle app, window& caller, const nlohmann::json& args)>;

struct command_definition {
    std::string name;  // without the "plugin:<component>|" prefix
    command_handler handler;
};

class component {
public:
    virtual ~component() = default;

    // Registered name; also the key of the component's configuration section.
    virtual std::string_view name() const = 0;
    // Called while the application is built, in registration order. `section` is null when the
    // configuration has none for this component.
    virtual result<void> initialize(app_handle app, const nlohmann::json* section) = 0;

    virtual std::vector<command_definition> commands() { return {}; }
    // Scripts put into every page of every window, before the page's own scripts. Each is a host
    // script (framework/host_script.h).
    virtual std::vector<std::string> page_scripts() const { return {}; }
    virtual void on_window_created(app_handle app, window& created);
    virtual void on_window_event(app_handle app, window& source, const window_event& event);
    // The exit event of a normal end of the run loop.
    virtual void on_exit(app_handle app);
    // Releases what the component holds; runs at a normal end and at the clean-up before exit.
    virtual void release() {}
    // Takes back what release() let go, when the exit it was for did not happen. May run on a
    // worker thread, as the clean-up may.
    virtual void resume(app_handle) {}
};

// The full name under which pages call a component's command: "plugin:<component>|<command>".
std::string command_full_name(std::string_view component_name, std::string_view command_name);

// A component that takes no settings still expects its section, when there is one, to be a map.
result<void> require_map_section(const nlohmann::json* section);

}  // namespace zuvo::fw
