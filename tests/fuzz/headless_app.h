#pragma once
// The real program (its components and set-up step) on the headless backend, built once per fuzzing
// process, and the check that its main window was only ever sent to planner pages.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "build_settings.h"
#include "tests/helpers/headless_program_build.h"
#include "tests/helpers/temp_folder.h"

namespace zuvo::fuzzing {

struct headless_app {
    // Declared first, so removed last: after the application that works in it.
    zuvo::testing::temp_folder root;
    fw::headless::headless_platform* backend = nullptr;
    std::optional<fw::application> app;

    headless_app() {
        auto built = testing::build_headless_program(root.path(), {"/opt/zuvo/zuvo-desktop"}, true);
        if (!built.failure.empty()) give_up(built.failure);
        backend = built.backend;
        app = std::move(built.app);
        if (main() == nullptr) give_up("set-up made no main window");
    }

    fw::app_handle handle() const { return app->handle(); }
    fw::headless::headless_window* main() const { return backend->window_by_label("main"); }

    // Forgets what earlier inputs did to the main window.
    void forget_calls() const {
        main()->navigations.clear();
        main()->calls.clear();
    }

    // Aborts unless every navigation so far went to a page of the planner origin.
    void require_planner_navigations_only(std::string_view input) const {
        const std::string prefix = std::string(build::desktop_origin) + "/";
        for (const auto& target : main()->navigations) {
            if (target.starts_with(prefix)) continue;
            std::fprintf(stderr, "navigation away from the planner: %s\ninput: %.*s\n", target.c_str(),
                         static_cast<int>(input.size()), input.data());
            std::abort();
        }
    }

    [[noreturn]] static void give_up(const std::string& why) {
        std::fprintf(stderr, "headless program: %s\n", why.c_str());
        std::abort();
    }
};

inline headless_app& shared_headless_app() {
    static headless_app instance;
    return instance;
}

}  // namespace zuvo::fuzzing
