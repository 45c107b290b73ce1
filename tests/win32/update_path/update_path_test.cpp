// The update path of the Windows program against a loopback HTTPS update host (update_hosts.py):
// the manifest checked, the package downloaded and verified, the installer placed in a fresh
// folder of the temporary folder and started with the update arguments, then the program ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/win32/win32_os.h"
#include "src/update/program_settings.h"
#include "src/update/update_in_process.h"
#include "tests/win32/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace zuvo::update;

std::string environment_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// One attempt against the host folder `release`, with the program's own settings and the test
// certificate trusted for loopback hosts.
struct attempt {
    fs::path temp = zuvo::win32_test::fresh_folder("update-path");
    fs::path records = temp.parent_path() / "zuvo-win32-test-update-path.records";
    std::vector<int> exits;
    int clean_ups = 0;
    int undone = 0;

    explicit attempt(const std::string& release) {
        fs::remove(records);
        zuvo::win32_test::set_environment(L"ZUVO_RECORD_FILE", records);
        update_settings settings;
        settings.endpoints = {"https://localhost:" + environment_text("ZUVO_TEST_UPDATE_PORT") + "/" + release +
                              "/latest.json"};
        settings.public_key = environment_text("ZUVO_TEST_PUBLIC_KEY");
        add_program_settings(settings, {"C:\\Program Files\\ZUVO\\zuvo-desktop.exe"}, "ZUVO", "2.0.0");
        settings.loopback_trusted_pem = zuvo::win32_test::read_file(environment_text("ZUVO_TEST_TRUSTED_PEM"));

        zuvo::fw::win32::win32_os os;
        install_environment environment;
        environment.temp_dir = temp;
        environment.launch_installer = [&os](const std::string& file, const std::string& parameters) {
            return os.launch_installer(file, parameters);
        };
        environment.pre_exit = [this] { ++clean_ups; };
        environment.undo_pre_exit = [this] { ++undone; };
        environment.exit_process = [this](int code) { exits.push_back(code); };
        update_in_process(settings, environment);
    }
    ~attempt() {
        std::error_code ignored;
        fs::remove_all(temp, ignored);
        fs::remove(records, ignored);
    }

    std::vector<fs::path> placed() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(temp)) found.push_back(entry.path());
        return found;
    }
};

TEST(update_path, a_signed_package_is_placed_and_started_with_the_update_arguments) {
    attempt run("good");
    ASSERT_EQ(run.exits, std::vector<int>{0});
    EXPECT_EQ(run.clean_ups, 1);
    EXPECT_EQ(run.undone, 0);
    const auto folders = run.placed();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(folders[0].filename().string().starts_with("ZUVO-3.0.0-updater-")) << folders[0];
    const fs::path installer = folders[0] / "ZUVO-3.0.0-installer.exe";
    EXPECT_TRUE(fs::is_regular_file(installer));

    // The installer itself (the test recorder, as the package) tells how it was started.
    const auto records = zuvo::win32_test::wait_for_records(run.records, 1);
    ASSERT_EQ(records.size(), 1u);
    const auto& arguments = records[0].arguments;
    ASSERT_EQ(arguments.size(), 5u);
    EXPECT_TRUE(fs::equivalent(arguments[0], installer)) << arguments[0];
    EXPECT_EQ(std::vector<std::string>(arguments.begin() + 1, arguments.end()),
              (std::vector<std::string>{"/P", "/UPDATE", "/R", "/ARGS"}));
}

TEST(update_path, faulty_hosts_start_nothing_and_leave_no_folder) {
    for (const std::string release : {"tampered", "endless", "announced", "missing"}) {
        attempt run(release);
        EXPECT_TRUE(run.exits.empty()) << release;
        EXPECT_EQ(run.clean_ups, 0) << release;
        EXPECT_TRUE(run.placed().empty()) << release;
        EXPECT_FALSE(fs::exists(run.records)) << release;
    }
}

TEST(update_path, an_installer_that_cannot_be_started_is_removed_and_the_program_goes_on) {
    attempt run("broken");
    EXPECT_TRUE(run.exits.empty());
    // The clean-up before the start is taken back, and the placed folder goes.
    EXPECT_EQ(run.clean_ups, 1);
    EXPECT_EQ(run.undone, 1);
    EXPECT_TRUE(run.placed().empty());
}

}  // namespace
