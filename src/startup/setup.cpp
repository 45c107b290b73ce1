#include "src/startup/setup.h"

#include <memory>

#include "framework/local_assets.h"
#include "src/config/identity.h"
#include "src/navigation/deep_link_component.h"
#include "src/navigation/deep_link_intake.h"
#include "src/navigation/navigation_policy.h"
#include "src/navigation/planner_origin.h"
#include "src/navigation/served_content.h"
#include "src/update/first_page_gate.h"
#include "src/update/update_task.h"
#include "src/page_scripts/page_scripts.h"

namespace zuvo::lib {

std::string desktop_user_agent(std::string_view version_text) {
    return std::string(base_user_agent) + " ZUVODesktop/" + std::string(version_text);
}

void show_on_load(fw::window& main_window, const std::string&, fw::page_load_event event) {
    if (event == fw::page_load_event::finished) (void)main_window.show();
}

fw::window_options main_window_options(const fw::app_handle& app, std::string_view version_text) {
    fw::window_options options;
    options.label = config::main_window_label;
    options.url = fw::local_asset_url("index.html");
    options.title = "ZUVO";
    options.inner_size = {1320, 860};
    options.min_inner_size = {880, 600};
    options.user_agent = desktop_user_agent(version_text);
    options.init_scripts = {std::string(window::shortcut_script),
                            window::bridge_script(navigation::planner_origin_text(), config::start_path, version_text)};
    // Both hooks draw on one allowance of launches outside the program.
    auto launches = std::make_shared<navigation::launch_limit>();
    options.on_navigation = [app, launches](const fw::navigation_request& request) {
        auto parsed = url::parse(request.url);
        // The engine only hands over URLs it has parsed itself; one ours cannot read stays out.
        if (!parsed) return fw::navigation_verdict::refuse;
        return navigation::decide_framed_navigation(app, *parsed, request.frame,
                                                    {*launches, {request.user_gesture, request.input_serial}});
    };
    options.on_new_window = [app, launches](const fw::navigation_request& request, const fw::window_features& features) {
        auto parsed = url::parse(request.url);
        if (parsed)
            navigation::decide_new_window(app, *parsed, features, {*launches, {request.user_gesture, request.input_serial}});
    };
    options.on_page_load = show_on_load;
    options.serves_content = [](const std::string& target) {
        auto parsed = url::parse(target);
        return parsed && navigation::serves_content_of(*parsed, navigation::planner_origin());
    };
    return options;
}

result<void> setup(fw::app_handle app) {
    const std::string version_text = app.config().version_text;
    auto options = main_window_options(app, version_text);
    // The update task waits for the first planner page, so that the engine's start-up goes first.
    auto first_page = std::make_shared<update::first_page_gate>();
    options.on_page_load = [first_page, shown = std::move(options.on_page_load),
                            origin = navigation::planner_origin().origin()](fw::window& window, const std::string& url,
                                                                          fw::page_load_event event) {
        shown(window, url, event);
        if (event == fw::page_load_event::finished) first_page->page_loaded(url, origin);
    };
    auto created = app.create_window(std::move(options));
    if (!created) return created.failure();

    auto* deep_links = static_cast<navigation::deep_link_component*>(app.find_component("deep-link"));
    if (deep_links) (void)deep_links->register_all_schemes(app);
    app.listen(std::string(navigation::new_url_event),
               [app](const fw::app_event& event) { navigation::on_new_url_event(app, event); });
    if (deep_links) {
        for (const auto& text : deep_links->current_links())
            if (auto link = url::parse(text)) navigation::handle_deep_link(app, *link);
    }
    app.spawn_task([app, first_page] { update::update_task(app, *first_page); });
    return {};
}

}  // namespace zuvo::lib
