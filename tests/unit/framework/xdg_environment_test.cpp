/*
 * Sets the process's XDG folder variables to chosen values, calls `drop_relative_xdg_folders` and
 * compares what is left with the expected values. One table of rows drives both the setting and
 * the checking, with an empty optional standing for an unset variable on either side. The
 * environment is shared by the whole process, so the old values must be saved before the first one
 * is set; they come back at the end of each round.
 */
#include "framework/posix/xdg_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct variable_case {
    const char* name;
    std::optional<std::string> given;
    std::optional<std::string> kept;  // nothing: unset
};

std::optional<std::string> value_of(const char* name) {
    const char* value = ::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Restores every variable the test touches.
class saved_variables {
public:
    explicit saved_variables(const std::vector<variable_case>& cases) {
        // The row type is reused for saving: `given` holds the value found before the test, and
        // `kept` stays empty.
        for (const auto& c : cases) saved_.push_back({c.name, value_of(c.name), {}});
    }
    ~saved_variables() {
        for (const auto& s : saved_) s.given ? ::setenv(s.name, s.given->c_str(), 1) : ::unsetenv(s.name);
    }
    saved_variables(const saved_variables&) = delete;
    saved_variables& operator=(const saved_variables&) = delete;

private:
    std::vector<variable_case> saved_;
};

TEST(xdg_environment, relative_folders_are_dropped_and_absolute_ones_kept) {
    // Lists are filtered entry by entry: `share:/usr/local/share::/usr/share:../up` loses `share`,
    // the empty entry and `../up`, and the other two keep their order. A list with no absolute
    // entry is unset altogether. `~/cache` counts as relative, because expanding the tilde is a
    // shell's work.
    const std::vector<std::vector<variable_case>> rounds = {
        {
            {"XDG_CONFIG_HOME", "relative/config", std::nullopt},
            {"XDG_DATA_HOME", "./data", std::nullopt},
            {"XDG_CACHE_HOME", "~/cache", std::nullopt},
            {"XDG_STATE_HOME", "", std::nullopt},
            {"XDG_RUNTIME_DIR", "run", std::nullopt},
            {"XDG_DATA_DIRS", "share:/usr/local/share::/usr/share:../up", "/usr/local/share:/usr/share"},
            {"XDG_CONFIG_DIRS", "etc/xdg:relative", std::nullopt},
        },
        {
            {"XDG_CONFIG_HOME", "/home/u/.config", "/home/u/.config"},
            {"XDG_DATA_HOME", "/home/u/data dir", "/home/u/data dir"},
            {"XDG_CACHE_HOME", std::nullopt, std::nullopt},
            {"XDG_STATE_HOME", "/s", "/s"},
            {"XDG_RUNTIME_DIR", "/run/user/1000", "/run/user/1000"},
            {"XDG_DATA_DIRS", "/opt/share:/usr/share", "/opt/share:/usr/share"},
            {"XDG_CONFIG_DIRS", std::nullopt, std::nullopt},
        },
    };
    for (const auto& cases : rounds) {
        const saved_variables restore(cases);
        for (const auto& c : cases) c.given ? ::setenv(c.name, c.given->c_str(), 1) : ::unsetenv(c.name);
        zuvo::fw::posix::drop_relative_xdg_folders();
        for (const auto& c : cases) EXPECT_EQ(value_of(c.name), c.kept) << c.name << "=" << c.given.value_or("(unset)");
    }
}

}  // namespace
