#pragma once
// The real shell (its six components and set-up step) built on the headless backend, for tests
// of the shell's logic.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "framework/testing/headless_platform.h"
#include "helpers/temp_folder.h"
#include "src/lib/setup.h"
#include "src/lib/shell_main.h"

namespace zuvo::testing {

struct headless_shell {
    // Declared first, so removed last: the shell's folders live in it.
    temp_folder root;
    fw::testing::headless_platform* backend = nullptr;
    std::optional<fw::application> app;

    explicit headless_shell(std::vector<std::string> arguments = {"/opt/zuvo/zuvo-desktop"}, bool run_setup = true) {
        auto platform = std::make_unique<fw::testing::headless_platform>(root.path());
        backend = platform.get();
        auto configuration = config::assemble_configuration();
        EXPECT_TRUE(configuration.ok());
        auto framework = lib::framework_config(*configuration, platform->os());
        auto built = lib::make_builder().build(std::move(framework), std::move(platform), std::move(arguments));
        EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.message());
        if (built.ok()) app.emplace(std::move(*built));
        if (app && run_setup) {
            EXPECT_TRUE(lib::setup(handle()).ok());
        }
    }

    fw::app_handle handle() const { return app->handle(); }
    fw::testing::headless_window& main() const { return *backend->window_by_label("main"); }
    std::vector<std::string>& opened() const { return backend->os_.opened; }
};

// The built-in planner origin as text, and its host.
inline std::string origin() { return build::desktop_origin; }
inline std::string origin_host_and_port() { return origin().substr(origin().find("://") + 3); }

}  // namespace zuvo::testing
