#include "support/file/replace_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "helpers/temp_folder.h"

// A replacement cut short by a process that stops or is killed, in child processes.
namespace {

using zuvo::files::replace_file_contents;
using zuvo::testing::file_bytes;
using zuvo::testing::write_bytes;
using zuvo::testing::temp_folder;

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A child process that runs `body` and exits with its answer (0 for true).
template <typename Body>
pid_t start_child(Body body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body() ? 0 : 1);
    return child;
}

int exit_code_of(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(replace_file, a_write_that_stops_half_way_leaves_the_old_content) {
    temp_folder root;
    const auto file = root.path() / "state.json";
    write_bytes(file, "old content");
    // The file size limit makes the write fail after the first 4 KiB, as a full disk would.
    const pid_t child = start_child([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        return !replace_file_contents(file, std::string(65536, 'n')).ok();
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(exit_code_of(child), 0) << "the write should have failed";
    const auto left = file_bytes(file);
    EXPECT_TRUE(left == "old content") << (left ? left->size() : 0) << " bytes in the file";
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"state.json"});
}

TEST(replace_file, a_reader_and_a_kill_at_any_moment_find_one_whole_content) {
    temp_folder root;
    const auto file = root.path() / "state.json";
    const std::string first(200000, 'a');
    const std::string second = std::string(150000, 'b') + "}";
    write_bytes(file, first);
    const pid_t writer = start_child([&] {
        // The writer must not outlive a test program that stops early.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) {
            (void)replace_file_contents(file, second);
            (void)replace_file_contents(file, first);
        }
        return true;
    });
    ASSERT_GT(writer, 0);

    // Reads while the writer replaces the file again and again: never a mix, a cut or nothing.
    int seen_first = 0, seen_second = 0, seen_other = 0;
    for (int reads = 0; reads < 200000 && (seen_first < 20 || seen_second < 20); ++reads) {
        const auto content = file_bytes(file);
        if (content == first)
            ++seen_first;
        else if (content == second)
            ++seen_second;
        else
            ++seen_other;
    }
    ::kill(writer, SIGKILL);
    EXPECT_EQ(exit_code_of(writer), 128 + SIGKILL);

    EXPECT_EQ(seen_other, 0);
    EXPECT_GE(seen_first, 20);
    EXPECT_GE(seen_second, 20);
    const auto left = file_bytes(file);
    EXPECT_TRUE(left == first || left == second) << (left ? left->size() : 0) << " bytes in the file";
    // The kill may have left a temporary beside the file; clearing leftovers leaves the file alone.
    zuvo::files::remove_leftover_temporaries(file);
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"state.json"});
    EXPECT_EQ(file_bytes(file), left);
}

}  // namespace
