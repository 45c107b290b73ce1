// The runtime folder is used only when it is this user's alone: owned by the user, mode 0700,
// and not a symbolic link. The tests run as root, so a folder can be given to another user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "framework/posix/runtime_folder.h"
#include "helpers/temp_folder.h"

namespace zuvo::fw::posix {
namespace {

namespace fs = std::filesystem;

constexpr uid_t other_user = 65534;  // nobody

// One way a folder can stand. `make` builds it under a fresh root and returns the path to check,
// which differs between rows (the folder, a link to it, a file, or nothing at all);
// `private_folder` is the verdict expected for that path.
struct folder_case {
    const char* name;
    std::function<fs::path(const fs::path& root)> make;
    bool private_folder;
};

fs::path folder_with_mode(const fs::path& root, mode_t mode) {
    // The mode is set by a separate chmod because the mode of a newly created folder is cut down
    // by the process's umask, while chmod sets exactly the bits it is given.
    fs::create_directories(root / "f");
    ::chmod((root / "f").c_str(), mode);
    return root / "f";
}

const std::vector<folder_case>& folder_cases() {
    static const std::vector<folder_case> cases = {
        {"mode 0700", [](const fs::path& r) { return folder_with_mode(r, 0700); }, true},
        {"mode 0755", [](const fs::path& r) { return folder_with_mode(r, 0755); }, false},
        {"mode 0710", [](const fs::path& r) { return folder_with_mode(r, 0710); }, false},
        {"mode 0600", [](const fs::path& r) { return folder_with_mode(r, 0600); }, false},
        {"another user's",
         [](const fs::path& r) {
             auto f = folder_with_mode(r, 0700);
             // A group of -1 leaves the group as it is, so this folder differs from the accepted
             // 0700 one by its owner alone.
             EXPECT_EQ(::chown(f.c_str(), other_user, static_cast<gid_t>(-1)), 0);
             return f;
         },
         false},
        {"symlink to a private folder",
         [](const fs::path& r) {
             // The target would pass the check by itself, so only the link in front of it can make
             // this row fail.
             auto f = folder_with_mode(r, 0700);
             fs::create_directory_symlink(f, r / "link");
             return r / "link";
         },
         false},
        {"a file", [](const fs::path& r) {
             // The file gets the accepted mode and owner, which leaves its not being a folder as
             // the one reason to refuse it.
             std::FILE* file = std::fopen((r / "file").c_str(), "w");
             std::fclose(file);
             ::chmod((r / "file").c_str(), 0700);
             return r / "file";
         }, false},
        {"missing", [](const fs::path& r) { return r / "missing"; }, false},
    };
    return cases;
}

// Sets a variable for the length of a scope and puts the earlier state back at its end. The name
// is kept as a bare pointer, so it must outlive the object; the callers here pass literals.
class environment_variable {
public:
    environment_variable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv runs, since setenv may invalidate the pointer
        // getenv returned. An empty optional records that the variable was unset, so the
        // destructor removes it instead of leaving an empty value.
        if (const char* old = std::getenv(name)) previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~environment_variable() {
        if (previous_) ::setenv(name_, previous_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

TEST(runtime_folder, only_a_folder_of_this_users_alone_counts_as_private) {
    ASSERT_EQ(::getuid(), 0u) << "the other-user row needs root";
    for (const auto& c : folder_cases()) {
        zuvo::testing::temp_folder root;
        EXPECT_EQ(check_private_folder(c.make(root.path())).ok(), c.private_folder) << c.name;
    }
}

TEST(runtime_folder, xdg_runtime_dir_is_used_only_when_private_else_the_checked_fallback) {
    for (const auto& c : folder_cases()) {
        zuvo::testing::temp_folder root;
        const fs::path given = c.make(root.path());
        // Only the parent is made here. The fallback below it does not exist yet, so each row that
        // is not private also needs `runtime_folder` to create it. With uid 0 its name is
        // `zuvo-runtime-0`.
        fs::create_directories(root.path() / "tmp");
        environment_variable runtime("XDG_RUNTIME_DIR", given.string());
        environment_variable temporary("TMPDIR", (root.path() / "tmp").string());
        const fs::path fallback = root.path() / "tmp" / ("zuvo-runtime-" + std::to_string(::getuid()));
        auto chosen = runtime_folder();
        ASSERT_TRUE(chosen.ok()) << c.name << ": " << chosen.message();
        EXPECT_EQ(*chosen, c.private_folder ? given : fallback) << c.name;
    }
}

TEST(runtime_folder, a_fallback_that_is_not_private_is_refused) {
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> spoiled = {
        {"mode 0777", [](const fs::path& f) { fs::create_directory(f); ::chmod(f.c_str(), 0777); }},
        {"another user's", [](const fs::path& f) {
             fs::create_directory(f);
             ::chmod(f.c_str(), 0700);
             EXPECT_EQ(::chown(f.c_str(), other_user, static_cast<gid_t>(-1)), 0);
         }},
        {"symlink to a private folder", [](const fs::path& f) {
             // The real folder sits beside the fallback under a `-target` suffix, and the link
             // takes the fallback's exact name.
             fs::create_directory(f.string() + "-target");
             ::chmod((f.string() + "-target").c_str(), 0700);
             fs::create_directory_symlink(f.string() + "-target", f);
         }},
    };
    for (const auto& [name, spoil] : spoiled) {
        zuvo::testing::temp_folder root;
        environment_variable runtime("XDG_RUNTIME_DIR", "");
        environment_variable temporary("TMPDIR", root.path().string());
        // The fallback's path is taken before the call, so `runtime_folder` has to report failure;
        // neither using the folder as found nor moving on to some other place would pass.
        spoil(root.path() / ("zuvo-runtime-" + std::to_string(::getuid())));
        EXPECT_FALSE(runtime_folder().ok()) << name;
    }
    zuvo::testing::temp_folder root;
    // A relative path is passed over in favour of the fallback, just as a folder that is not
    // private is. Nothing stands at the fallback's path this time, so the folder returned is newly
    // made and must itself pass `check_private_folder`.
    environment_variable runtime("XDG_RUNTIME_DIR", "relative/run");
    environment_variable temporary("TMPDIR", root.path().string());
    auto made = runtime_folder();
    ASSERT_TRUE(made.ok()) << made.message();
    EXPECT_EQ(*made, root.path() / ("zuvo-runtime-" + std::to_string(::getuid())));
    EXPECT_TRUE(check_private_folder(*made).ok());
}

}  // namespace
}  // namespace zuvo::fw::posix
