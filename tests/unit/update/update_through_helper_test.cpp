/*
 * Checks the side of an update that asks a helper for an installer and then starts it. The test
 * plays the helper: it keeps the encoded request and returns a prepared answer, while the launch
 * and exit steps are recorded as strings in place of being done. A good answer leads to pre_exit,
 * launch and exit; a failed launch leads to undo and the removal of the work folder; an answer
 * that names a wrong folder or no file leads to no step at all.
 */
#include "src/update/helper_messages.h"
#include "src/update/update_through_helper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/posix/posix_process.h"
#include "helpers/temp_folder.h"
#include "src/update/helper_messages.h"

namespace {

using namespace zuvo::update;
namespace fs = std::filesystem;

// The helper's part played by the test: the request is kept, the answer given.
class scripted_helper : public zuvo::fw::posix::posix_process {
public:
    zuvo::result<std::string> run_helper(const std::string& file, std::string_view input, std::size_t) override {
        helper = file;
        request = std::string(input);
        return answer;
    }
    std::string helper, request;
    zuvo::result<std::string> answer = std::string();
};

struct installer_start {
    std::vector<std::string> calls;
    bool launch_fails = false;

    // The callbacks share one list, so the order across them can be compared. They capture this,
    // so the object must outlive the environment made from it.
    install_environment environment(const fs::path& temp) {
        install_environment env;
        env.temp_dir = temp;
        env.launch_installer = [this](const std::string& file, const std::string& parameters) -> zuvo::result<void> {
            // Recorded before the failure is returned, so a launch that fails still shows in the
            // list.
            calls.push_back("launch " + file + " | " + parameters);
            if (launch_fails) return zuvo::fail("cannot start");
            return {};
        };
        env.pre_exit = [this] { calls.push_back("pre_exit"); };
        env.undo_pre_exit = [this] { calls.push_back("undo"); };
        // Only notes the code and returns, so the test goes on past the point where the real
        // program would end.
        env.exit_process = [this](int code) { calls.push_back("exit " + std::to_string(code)); };
        return env;
    }
};

fs::path work_folder_in(const fs::path& temp) {
    const fs::path folder = temp / "ZUVO-3.0.0-updater-abc123";
    fs::create_directories(folder);
    std::ofstream(folder / "setup.exe") << "MZ";
    return folder;
}

update_settings some_settings() {
    update_settings s;
    s.endpoints = {"https://u.example/desktop/latest.json"};
    s.current_arguments = {"/opt/zuvo/zuvo-desktop"};
    s.product_name = "ZUVO";
    return s;
}

TEST(update_through_helper, the_placed_installer_is_started_and_the_program_ends) {
    zuvo::testing::temp_folder temp;
    const fs::path folder = work_folder_in(temp.path());
    scripted_helper process;
    process.answer = encode_installer({folder, (folder / "setup.exe").string(), "/P /R"});
    installer_start start;
    update_through_helper(process, some_settings(), start.environment(temp.path()));

    EXPECT_EQ(process.helper, update_helper_file);
    auto request = decode_attempt(process.request);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->settings.endpoints, some_settings().endpoints);
    EXPECT_EQ(request->temp_dir, temp.path());
    EXPECT_EQ(start.calls, (std::vector<std::string>{"pre_exit", "launch " + (folder / "setup.exe").string() + " | /P /R",
                                                     "exit 0"}));
    // The folder must stay after a good start, since the installer runs from it.
    EXPECT_TRUE(fs::exists(folder));
}

TEST(update_through_helper, a_failed_start_is_undone_and_its_folder_removed) {
    zuvo::testing::temp_folder temp;
    const fs::path folder = work_folder_in(temp.path());
    scripted_helper process;
    process.answer = encode_installer({folder, (folder / "setup.exe").string(), ""});
    installer_start start;
    start.launch_fails = true;
    update_through_helper(process, some_settings(), start.environment(temp.path()));
    // No exit follows undo, as the program has to keep running when the installer could not start.
    EXPECT_EQ(start.calls, (std::vector<std::string>{"pre_exit", "launch " + (folder / "setup.exe").string() + " | ",
                                                     "undo"}));
    EXPECT_FALSE(fs::exists(folder));
}

TEST(update_through_helper, no_answer_or_an_answer_outside_the_temporary_folder_starts_and_removes_nothing) {
    zuvo::testing::temp_folder temp;
    const fs::path elsewhere = temp.path() / "elsewhere";
    const fs::path temp_dir = temp.path() / "tmp";
    fs::create_directories(temp_dir);
    const fs::path kept = work_folder_in(elsewhere);
    // Wrong answers of three sorts: none at all, text that does not decode, and decoded ones whose
    // paths are not accepted. Those name a folder beside the temporary one, the temporary folder
    // itself, a path that starts inside it but leaves through "..", a relative path, and a folder
    // with an empty installer file. Accepting one could start a foreign file or, after a failed
    // start, delete a folder that is not the update's own.
    const std::vector<zuvo::result<std::string>> answers = {
        zuvo::fail("the helper did not end well"),
        std::string(),
        std::string("garbage"),
        encode_installer({kept, (kept / "setup.exe").string(), ""}),
        encode_installer({temp_dir, (temp_dir / "setup.exe").string(), ""}),
        encode_installer({temp_dir / ".." / "elsewhere" / kept.filename(), "setup.exe", ""}),
        encode_installer({"ZUVO-3.0.0-updater-abc123", "setup.exe", ""}),
        encode_installer({temp_dir / "ZUVO-3.0.0-updater-abc123", "", ""}),
    };
    for (const auto& answer : answers) {
        scripted_helper process;
        process.answer = answer;
        installer_start start;
        update_through_helper(process, some_settings(), start.environment(temp_dir));
        EXPECT_TRUE(start.calls.empty()) << (answer ? *answer : answer.message());
        EXPECT_TRUE(fs::exists(kept / "setup.exe"));
    }
}

}  // namespace
