#include "src/startup/run_application.h"

#include <cstdlib>

#include "build_settings.h"
#include "framework/fail_fast.h"
#include "src/single_instance/hand_over.h"
#include "src/single_instance/single_instance_component.h"
#include "src/config/asset_table.h"
#include "src/config/data_folders.h"
#include "src/config/default_icon.h"
#include "src/config/fatal_texts.h"
#include "src/config/grant_table.h"
#include "src/config/identity.h"
#include "src/startup/process_component.h"
#include "src/startup/setup.h"
#include "src/navigation/deep_link_component.h"
#include "src/navigation/opener_component.h"
#include "src/navigation/planner_origin.h"
#include "src/state/window_state_component.h"
#include "src/update/updater_component.h"

namespace zuvo::lib {

fw::app_config framework_config(const config::configuration& configuration, const fw::os_services& os) {
    fw::app_config made;
    made.product_name = configuration.product_name;
    made.identifier = configuration.identifier;
    made.version_text = semver::to_string(configuration.package.version);
    made.sections = configuration.sections;
    made.asset = config::find_asset;
    made.default_icon_png = std::string(config::default_icon_png());
    made.allows = config::grant_check();
    made.web_data_folder = config::local_data_folder(os);
    made.drag_region_attribute = config::drag_region_attribute;
    made.extra_trusted_certificate = build::test_trust_cert;
    made.warm_origin = std::string(navigation::planner_origin_text());
    return made;
}

fw::app_builder make_builder(std::unique_ptr<fw::instance_lock> lock) {
    fw::app_builder builder;
    builder.add_component(std::make_unique<app::single_instance_component>(app::on_hand_over, std::move(lock)))
        .add_component(std::make_unique<navigation::deep_link_component>())
        .add_component(std::make_unique<navigation::opener_component>())
        .add_component(std::make_unique<state::window_state_component>())
        .add_component(std::make_unique<update::updater_component>())
        .add_component(std::make_unique<process_component>())
        .setup(setup);
    return builder;
}

void run_application(launch& started, std::unique_ptr<fw::platform> backend) {
    auto config = framework_config(started.configuration, backend->os());
    auto app = make_builder(std::move(started.lock)).build(std::move(config), std::move(backend), started.arguments);
    if (!app) fw::fail_fast(config::fatal::with_reason(config::fatal::app_not_built, app.message()));
    const fw::run_outcome outcome = app->run();
    if (!outcome.setup_error.empty()) fw::fail_fast(config::fatal::setup_failure(outcome.setup_error));
    fw::process_services& process = app->handle().process();
    if (outcome.restart) (void)process.restart(started.arguments);
    // Background tasks still running are abandoned, not awaited.
    process.end_process(outcome.exit_code);
    std::_Exit(outcome.exit_code);
}

}  // namespace zuvo::lib
