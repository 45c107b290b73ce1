// The update path of the Windows program against a loopback HTTPS update host (update_hosts.py):
// the manifest checked, the package downloaded and verified, the installer placed in a fresh
// folder of the temporary folder and started with the update arguments, then the program ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/win32/wide_text.h"
#include "framework/win32/win32_os.h"
#include "src/update/update_in_process.h"
#include "tests/win32/test_support.h"
#include "tests/win32/update_path/loopback_update.h"

namespace {

namespace fs = std::filesystem;
using namespace zuvo::update;
using zuvo::win32_test::host_value;

// Removes `folder`, waiting a while for a program started from it (the recorder, as an installer
// or as msiexec) to end and let go of its file.
void remove_when_free(const fs::path& folder) {
    for (int tries = 0; tries < 200; ++tries) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        if (!ec && !fs::exists(folder, ec)) return;
        ::Sleep(50);
    }
}

// A system folder of its own whose System32\msiexec.exe is the recorder, so that an MSI package's
// start is written down like any installer's.
struct recording_system_root {
    fs::path folder = zuvo::win32_test::fresh_folder("update-path-system-root");
    fs::path msiexec = folder / "System32" / "msiexec.exe";

    recording_system_root() {
        fs::create_directories(msiexec.parent_path());
        fs::copy_file(zuvo::win32_test::program_folder() / "win32_recorder.exe", msiexec);
    }
    ~recording_system_root() { remove_when_free(folder); }
};

// One attempt against the host folder `release`, with the program's own settings and the test
// certificate trusted for loopback hosts.
struct attempt {
    fs::path temp = zuvo::win32_test::fresh_folder("update-path");
    fs::path records = temp.parent_path() / "zuvo-win32-test-update-path.records";
    recording_system_root system_root;
    std::vector<int> exits;
    int clean_ups = 0;
    int undone = 0;

    explicit attempt(const std::string& release, std::vector<std::string> program_arguments = {
                                                     "C:\\Program Files\\ZUVO\\zuvo-desktop.exe"}) {
        fs::remove(records);
        zuvo::win32_test::set_environment(L"ZUVO_RECORD_FILE", records);
        const auto settings = zuvo::win32_test::loopback_update_settings(zuvo::win32_test::release_endpoint(release),
                                                                         std::move(program_arguments));

        zuvo::fw::win32::win32_os os;
        install_environment environment;
        environment.temp_dir = temp;
        environment.systemroot = system_root.folder.string();
        environment.launch_installer = [&os](const std::string& file, const std::string& parameters) {
            return os.launch_installer(file, parameters);
        };
        environment.pre_exit = [this] { ++clean_ups; };
        environment.undo_pre_exit = [this] { ++undone; };
        environment.exit_process = [this](int code) { exits.push_back(code); };
        update_in_process(settings, environment);
    }
    ~attempt() {
        remove_when_free(temp);
        std::error_code ignored;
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

TEST(update_path, an_msi_package_is_placed_and_installed_by_the_system_msiexec) {
    attempt run("msi", {"C:\\Program Files\\ZUVO\\zuvo-desktop.exe", "zuvo-desktop://open?path=/my trips"});
    ASSERT_EQ(run.exits, std::vector<int>{0});
    EXPECT_EQ(run.clean_ups, 1);
    const auto folders = run.placed();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(folders[0].filename().string().starts_with("ZUVO-3.0.0-updater-")) << folders[0];
    // Only the package, as the host signed it.
    const fs::path package = folders[0] / "ZUVO-3.0.0-installer.msi";
    ASSERT_EQ(std::vector<fs::path>(fs::directory_iterator(folders[0]), {}), std::vector<fs::path>{package});
    EXPECT_EQ(zuvo::win32_test::read_file(package), zuvo::win32_test::read_file(host_value("ZUVO_TEST_MSI_PACKAGE")));

    // msiexec of the system folder (the recorder) got the package and the update arguments, the
    // relaunch argument inside LAUNCHAPPARGS with its quotes doubled.
    const auto records = zuvo::win32_test::wait_for_records(run.records, 1);
    ASSERT_EQ(records.size(), 1u);
    const auto& arguments = records[0].arguments;
    ASSERT_GE(arguments.size(), 3u);
    EXPECT_TRUE(fs::equivalent(arguments[0], run.system_root.msiexec)) << arguments[0];
    EXPECT_EQ(arguments[1], "/i");
    EXPECT_TRUE(fs::equivalent(arguments[2], package)) << arguments[2];
    const std::string parameters = "/i \"" + package.string() +
                                   "\" /passive /promptrestart AUTOLAUNCHAPP=True "
                                   "LAUNCHAPPARGS=\"\"\"zuvo-desktop://open?path=/my trips\"\"\"";
    EXPECT_TRUE(records[0].command_line.ends_with(" " + parameters)) << records[0].command_line;
}

TEST(update_path, faulty_hosts_start_nothing_and_leave_no_folder) {
    for (const std::string release : {"tampered", "msi-tampered", "endless", "announced", "missing"}) {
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

std::size_t notices_of(const fs::path& file, const std::string& kind) {
    std::size_t count = 0;
    const std::string text = zuvo::win32_test::read_file(file);
    for (std::size_t at = 0; (at = text.find(kind + "\n", at)) != std::string::npos; at += kind.size() + 1) ++count;
    return count;
}

bool wait_for_notice(const fs::path& file, const std::string& kind) {
    for (int tries = 0; tries < 600; ++tries) {
        if (notices_of(file, kind) > 0) return true;
        ::Sleep(50);
    }
    return false;
}

// Sets an environment variable for the programs this one starts, and puts the former value back.
class scoped_environment {
public:
    scoped_environment(const wchar_t* name, const fs::path& value) : name_(name) {
        wchar_t buffer[32768];
        const DWORD length = ::GetEnvironmentVariableW(name, buffer, 32768);
        if (length > 0 && length < 32768) former_ = std::wstring(buffer, length);
        ::SetEnvironmentVariableW(name, value.c_str());
    }
    ~scoped_environment() { ::SetEnvironmentVariableW(name_, former_ ? former_->c_str() : nullptr); }
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;

private:
    const wchar_t* name_;
    std::optional<std::wstring> former_;
};

// The attempt program's exit code when its attempt was still running as it ended.
constexpr DWORD ended_while_attempting = 3;

TEST(update_path, the_program_ends_at_once_while_its_attempt_waits_on_a_host_that_never_answers) {
    const std::vector<std::pair<std::string, const char*>> hosts{{"tcp", "ZUVO_TEST_SILENT_TCP_PORT"},
                                                                 {"tls", "ZUVO_TEST_SILENT_TLS_PORT"}};
    const fs::path notices = host_value("ZUVO_TEST_SILENT_NOTICES");
    for (const auto& [kind, port_variable] : hosts) {
        const fs::path temp = zuvo::win32_test::fresh_folder("silent-host-attempt");
        const fs::path records = temp.parent_path() / "zuvo-win32-test-silent-host-attempt.records";
        fs::remove(records);
        fs::remove(notices);
        zuvo::win32_test::set_environment(L"ZUVO_RECORD_FILE", records);
        // The attempt program's temporary folder, as the system names it to the program.
        const scoped_environment tmp(L"TMP", temp), temp_variable(L"TEMP", temp);
        const std::wstring end_event = L"zuvo-win32-test-end-attempt-" + zuvo::fw::win32::widen(kind);
        const HANDLE end = ::CreateEventW(nullptr, TRUE, FALSE, end_event.c_str());
        ASSERT_NE(end, nullptr);
        {
            auto program = zuvo::win32_test::start(
                zuvo::win32_test::quoted(zuvo::win32_test::program_folder() / "win32_background_attempt.exe") + L" " +
                zuvo::fw::win32::widen(zuvo::win32_test::release_endpoint("silent", port_variable)) + L" " + end_event);
            ASSERT_NE(program.process, nullptr) << kind;
            // The host holds the attempt's connection (behind TLS: its request) and sends nothing.
            EXPECT_TRUE(wait_for_notice(notices, kind)) << kind;

            ::SetEvent(end);
            EXPECT_EQ(program.wait(std::chrono::seconds(10)), std::optional<DWORD>(ended_while_attempting)) << kind;
        }
        ::CloseHandle(end);
        EXPECT_FALSE(fs::exists(records)) << kind;
        EXPECT_TRUE(fs::is_empty(temp)) << kind;
        std::error_code ignored;
        fs::remove_all(temp, ignored);
        fs::remove(records, ignored);
        fs::remove(notices, ignored);
    }
}

}  // namespace
