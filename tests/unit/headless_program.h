#pragma once
// The real program (its six components and set-up step) built on the headless backend, for tests
// of the program's logic.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "tests/helpers/headless_program_build.h"
#include "tests/helpers/temp_folder.h"

namespace zuvo::testing {

struct headless_program {
    // Declared first, so removed last: the program's folders live in it.
    temp_folder root;
    fw::headless::headless_platform* backend = nullptr;
    std::optional<fw::application> app;

    explicit headless_program(std::vector<std::string> arguments = {"/opt/zuvo/zuvo-desktop"}, bool run_setup = true) {
        auto built = build_headless_program(root.path(), std::move(arguments), run_setup);
        EXPECT_EQ(built.failure, "");
        backend = built.backend;
        app = std::move(built.app);
    }

    fw::app_handle handle() const { return app->handle(); }
    fw::headless::headless_window& main() const { return *backend->window_by_label("main"); }
    std::vector<std::string>& opened() const { return backend->os_.opened; }
};

// The built-in planner origin as text, and its host.
inline std::string origin() { return build::desktop_origin; }
inline std::string origin_host_and_port() { return origin().substr(origin().find("://") + 3); }

}  // namespace zuvo::testing
