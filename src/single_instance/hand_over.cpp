/*
 * Handles the links a second start brought, then brings the main window forward. Links come first
 * and do not depend on the window: when it does not exist, they are still handled and only the
 * focus step is skipped.
 */
#include "src/single_instance/hand_over.h"

#include "src/config/identity.h"
#include "src/navigation/deep_link_component.h"
#include "src/navigation/deep_link_intake.h"

namespace zuvo::app {

void on_hand_over(const fw::app_handle& app, const std::vector<std::string>& arguments, const std::string&,
                  const std::string& activation_token) {
    // A lone link of the scheme reaches the intake twice: through the event, then directly.
    if (auto* deep_links = static_cast<navigation::deep_link_component*>(app.find_component("deep-link")))
        deep_links->recognize(app, arguments);
    // Index 0 is the program path, so the links start at 1; an argument that does not parse as a
    // URL is passed over.
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (auto link = url::parse(arguments[i])) navigation::handle_deep_link(app, *link);
    if (fw::window* window = app.get_window(config::main_window_label)) {
        (void)window->unminimize();
        (void)(activation_token.empty() ? window->set_focus() : window->set_focus_for_launch(activation_token));
    }
}

}  // namespace zuvo::app
