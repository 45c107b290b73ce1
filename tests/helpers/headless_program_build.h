#pragma once
// The real program (its six components and set-up step) built on the headless backend: the one
// construction that unit tests and fuzzers share.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/headless/headless_platform.h"
#include "src/startup/run_application.h"
#include "src/startup/setup.h"

namespace zuvo::testing {

// The start-up page's address: under the built-in pages' own scheme on Linux, at the address the
// engine answers itself on Windows.
#ifdef _WIN32
inline constexpr const char* built_in_start_page = "http://shell.localhost/index.html";
#else
inline constexpr const char* built_in_start_page = "zuvo-shell://shell.localhost/index.html";
#endif

struct built_headless_program {
    fw::headless::headless_platform* backend = nullptr;
    std::optional<fw::application> app;
    // What went wrong; empty when the program was built (and set up, when asked).
    std::string failure;
};

// `root` holds the backend's data folders.
inline built_headless_program build_headless_program(const std::filesystem::path& root, std::vector<std::string> arguments,
                                                 bool run_setup) {
    built_headless_program made;
    auto platform = std::make_unique<fw::headless::headless_platform>(root);
    made.backend = platform.get();
    auto configuration = config::assemble_configuration();
    if (!configuration) {
        made.failure = configuration.message();
        return made;
    }
    auto framework = lib::framework_config(*configuration, platform->os());
    auto built = lib::make_builder().build(std::move(framework), std::move(platform), std::move(arguments));
    if (!built) {
        made.backend = nullptr;
        made.failure = built.message();
        return made;
    }
    made.app.emplace(std::move(*built));
    if (run_setup)
        if (auto set_up = lib::setup(made.app->handle()); !set_up) made.failure = set_up.message();
    return made;
}

}  // namespace zuvo::testing
