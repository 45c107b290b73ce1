/*
 * Turns the configured scheme list into registrations with the system and into a filter for links
 * given on the command line. Initialization reads the schemes first and only then looks at the
 * process arguments, since a link counts only if its scheme is in that list. A recognised link is
 * both stored and emitted as an event, so code that starts listening later can still read it.
 */
#include "src/navigation/deep_link_component.h"

#include "framework/application.h"
#include "src/config/theme_icons.h"
#include "support/text/utf8.h"
#include "support/url/url.h"

namespace zuvo::navigation {

result<std::vector<std::string>> read_deep_link_schemes(const nlohmann::json* section) {
    std::vector<std::string> schemes;
    // A section of the wrong shape is an error, while a missing section, "desktop" or "schemes"
    // gives an empty list. A single element that is not a string fails the whole read.
    if (auto shape = fw::require_map_section(section); !shape) return shape.failure();
    if (!section || section->is_null()) return schemes;
    const auto desktop = section->find("desktop");
    if (desktop == section->end()) return schemes;
    if (!desktop->is_object()) return fail("invalid type for `desktop`: expected a map");
    const auto listed = desktop->find("schemes");
    if (listed == desktop->end()) return schemes;
    if (!listed->is_array()) return fail("invalid type for `desktop.schemes`: expected a sequence");
    for (const auto& scheme : *listed) {
        if (!scheme.is_string()) return fail("invalid type for `desktop.schemes`: expected a string");
        schemes.push_back(scheme.get<std::string>());
    }
    return schemes;
}

result<void> deep_link_component::initialize(fw::app_handle app, const nlohmann::json* section) {
    auto schemes = read_deep_link_schemes(section);
    if (!schemes) return schemes.failure();
    // Must be set before recognize runs, which compares the link's scheme with this list.
    schemes_ = std::move(*schemes);
    recognize(app, app.arguments());
    return {};
}

result<void> deep_link_component::register_all_schemes(const fw::app_handle& app) const {
    for (const auto& scheme : schemes_)
        if (auto registered = register_scheme(app, scheme); !registered) return registered;
    return {};
}

result<void> deep_link_component::register_scheme(const fw::app_handle& app, const std::string& scheme) const {
    auto program = app.os().current_executable();
    if (!program) return program.failure();
    // The program's name and icons are described anew for each scheme, just before that scheme is
    // registered.
    app.os().describe_program(app.config().product_name, config::theme_icons());
    return app.os().register_url_scheme(app.config().identifier, scheme, *program);
}

void deep_link_component::recognize(const fw::app_handle& app, const std::vector<std::string>& arguments) {
    // Element 0 is the program path, so exactly one real argument is accepted; a link followed by
    // another argument is ignored.
    if (arguments.size() != 2) return;
    // An argument that is not valid text is not a link; it does not stop the program either.
    if (!text::is_valid_utf8(arguments[1])) return;
    auto link = url::parse(arguments[1]);
    if (!link) return;
    if (std::find(schemes_.begin(), schemes_.end(), link->scheme()) == schemes_.end()) return;
    // Replaces the earlier links rather than adding to them, and does so before the event goes
    // out, so a listener that asks for the current links sees this one.
    current_ = {link->href()};
    app.emit(std::string(new_url_event), nlohmann::json::array({link->href()}).dump());
}

}  // namespace zuvo::navigation
