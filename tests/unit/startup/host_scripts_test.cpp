// The scripts the real program puts into its pages name no backend's page API, and every host
// command they call is one the host registers.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "framework/headless/headless_platform.h"
#include "src/startup/run_application.h"
#include "src/startup/setup.h"
#include "src/navigation/sign_in.h"

namespace zuvo::lib {
namespace {

TEST(program_page_scripts, name_no_backend_api_and_call_only_registered_commands) {
    auto platform = std::make_unique<fw::headless::headless_platform>(::testing::TempDir());
    auto* backend = platform.get();
    auto configuration = config::assemble_configuration();
    ASSERT_TRUE(configuration.ok());
    auto framework = framework_config(*configuration, platform->os());
    // Every call passes the grant check, so an answer tells whether the command exists.
    framework.allows = [](const fw::command_call&) { return true; };
    auto app = make_builder().build(std::move(framework), std::move(platform), {"/opt/zuvo/zuvo-desktop"});
    ASSERT_TRUE(app.ok()) << app.message();
    ASSERT_TRUE(setup(app->handle()).ok());
    auto& main = *backend->window_by_label("main");

    std::vector<std::string> scripts = main.page_scripts;
    scripts.push_back(navigation::sign_in_script);
    std::set<std::string> commands;
    const std::regex command_literal("\"(plugin:[^\"|]+\\|[^\"]+)\"");
    for (const auto& script : scripts) {
        EXPECT_EQ(script.find("webkit"), std::string::npos) << script;
        EXPECT_EQ(script.find("messageHandlers"), std::string::npos) << script;
        for (std::sregex_iterator it(script.begin(), script.end(), command_literal), end; it != end; ++it)
            commands.insert((*it)[1]);
    }
    EXPECT_EQ(commands, (std::set<std::string>{"plugin:opener|open_url", "plugin:window|internal_toggle_maximize",
                                               "plugin:window|start_dragging"}));
    for (const auto& command : commands) {
        std::string answer = "no answer";
        main.page_invokes(command, "https://example.com/", [&](result<nlohmann::json> r) { answer = r ? "" : r.message(); });
        EXPECT_EQ(answer.find("not found"), std::string::npos) << command << ": " << answer;
        EXPECT_NE(answer, "no answer") << command;
    }
}

}  // namespace
}  // namespace zuvo::lib
