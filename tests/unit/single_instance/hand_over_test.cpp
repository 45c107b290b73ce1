// The hand-over between two copies: the payload format, and the channel and lock on real
// sockets in a private runtime folder.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "framework/application.h"
#include "framework/posix/instance_lock.h"
#include "framework/headless/headless_platform.h"
#include "helpers/temp_folder.h"
#include "src/single_instance/hand_over_payload.h"
#include "src/single_instance/instance_names.h"
#include "src/single_instance/instance_probe.h"
#include "src/single_instance/single_instance_component.h"

namespace zuvo::app {
namespace {

using namespace std::string_literals;

TEST(hand_over_payload, encodes_the_working_folder_then_a_zero_before_each_argument) {
    EXPECT_EQ(encode_hand_over_payload("/home/u", {"/opt/zuvo", "zuvo-desktop://auth?token=T"}),
              "/home/u\0/opt/zuvo\0zuvo-desktop://auth?token=T"s);
    EXPECT_EQ(encode_hand_over_payload("", {"/p"}), "\0/p"s);
    EXPECT_EQ(encode_hand_over_payload("/w", {"/p", "a\xff" "b"}), "/w\0/p\0a\xef\xbf\xbd" "b"s);
}

TEST(hand_over_payload, decodes_both_kinds_and_ignores_others) {
    struct row {
        std::uint32_t kind;
        std::string payload;
        std::optional<hand_over> expected;
    };
    const std::vector<row> rows = {
        {1543, "cwd\0/p\0a|b\0\0last"s, hand_over{{"/p", "a|b", "", "last"}, "cwd"}},
        {1543, "cwd"s, hand_over{{}, "cwd"}},
        {1543, ""s, hand_over{{}, ""}},
        {1543, "\0"s, hand_over{{""}, ""}},
        {1543, "c\xff\0x"s, hand_over{{"x"}, "c\xef\xbf\xbd"}},
        {1542, "cwd|a|b\0ignored|c"s, hand_over{{"a", "b"}, "cwd"}},
        {1542, "cwd|a||b"s, hand_over{{"a", "", "b"}, "cwd"}},
        {1542, "only"s, hand_over{{}, "only"}},
        {1541, "cwd\0/p"s, std::nullopt},
        {0, ""s, std::nullopt},
    };
    for (const auto& r : rows) {
        auto decoded = decode_hand_over_payload(r.kind, r.payload);
        ASSERT_EQ(decoded.has_value(), r.expected.has_value()) << r.kind;
        if (!decoded) continue;
        EXPECT_EQ(decoded->working_folder, r.expected->working_folder);
        EXPECT_EQ(decoded->arguments, r.expected->arguments) << r.kind << " " << r.payload.size();
    }
}

std::vector<std::string> links(std::size_t count) {
    std::vector<std::string> made{"/opt/zuvo"};
    for (std::size_t n = 1; n < count; ++n) made.push_back("zuvo-desktop://open?path=/" + std::to_string(n));
    return made;
}

// The program path and the arguments that stay after the bounds, from the last argument back.
TEST(hand_over_payload, keeps_the_program_path_and_the_last_arguments_within_the_bounds) {
    const std::string long_link = "zuvo-desktop://open?path=/" + std::string(max_argument_bytes, 'x');
    const std::string big = std::string(max_argument_bytes - 1, 'y');
    struct row {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> many = links(10'000);
    std::vector<std::string> last_that_fit{"/opt/zuvo"};
    last_that_fit.insert(last_that_fit.end(), many.end() - (max_arguments - 1), many.end());
    // 20 arguments of 64 KiB: only as many as 1 MiB holds after the path, the last of them.
    std::vector<std::string> heavy{"/opt/zuvo"};
    for (int n = 0; n < 20; ++n) heavy.push_back(big);
    const std::size_t heavy_fit = (fw::max_hand_over_payload_bytes - 1 - (1 + 9)) / (big.size() + 1);
    std::vector<std::string> heavy_kept{"/opt/zuvo"};
    heavy_kept.insert(heavy_kept.end(), heavy_fit, big);
    const std::vector<row> rows = {
        {"within the bounds", {"/opt/zuvo", "a", "b"}, {"/opt/zuvo", "a", "b"}},
        {"an over-long argument is dropped", {"/opt/zuvo", "a", long_link, "b"}, {"/opt/zuvo", "a", "b"}},
        {"beyond the count: the last ones", many, last_that_fit},
        {"beyond the size: the last ones that fit", heavy, heavy_kept},
    };
    for (const auto& r : rows) {
        const std::string payload = encode_hand_over_payload("/w", r.arguments);
        EXPECT_LE(payload.size(), fw::max_hand_over_payload_bytes) << r.name;
        auto decoded = decode_hand_over_payload(payload_kind_zero_separated, payload);
        ASSERT_TRUE(decoded) << r.name;
        EXPECT_EQ(decoded->arguments, r.expected) << r.name;
        EXPECT_EQ(decoded->working_folder, "/w") << r.name;
        // A sender of another making gets the same bounds on receipt.
        std::string unbounded = "/w";
        for (const auto& argument : r.arguments) unbounded += '\0' + argument;
        EXPECT_EQ(decode_hand_over_payload(payload_kind_zero_separated, unbounded)->arguments, r.expected) << r.name;
    }
    EXPECT_EQ(decode_hand_over_payload(payload_kind_zero_separated, std::string(max_argument_bytes + 1, 'w') + "\0/p"s)
                  ->working_folder,
              "");
}

struct received {
    std::vector<std::string> arguments;
    std::string cwd;
    std::string token;
};

struct running_copy {
    std::filesystem::path root;
    fw::headless::headless_platform* backend = nullptr;
    std::optional<fw::application> app;
    std::vector<received> handed;
    const std::vector<int>& exits;

    explicit running_copy(const std::filesystem::path& folder)
        : running_copy(folder, std::make_unique<fw::headless::headless_platform>(folder)) {}
    running_copy(const std::filesystem::path& folder, std::unique_ptr<fw::headless::headless_platform> platform)
        : root(folder), exits(platform->process_.exits) {
        platform->os_.runtime = root / "run";
        std::filesystem::create_directories(root / "run");
        backend = platform.get();
        fw::app_builder builder;
        builder.add_component(std::make_unique<single_instance_component>(
            [this](const fw::app_handle&, const std::vector<std::string>& a, const std::string& cwd,
                   const std::string& token) {
                handed.push_back({a, cwd, token});
            }));
        fw::app_config config;
        config.identifier = "com.zuvojourneys.test";
        auto built = builder.build(std::move(config), std::move(platform), {"/first/zuvo-desktop"});
        EXPECT_TRUE(built.ok());
        app.emplace(std::move(*built));
    }

    static fw::instance_names names() { return instance_names_for("com.zuvojourneys.test"); }
    std::filesystem::path channel() const { return root / "run" / names().channel; }
    std::filesystem::path lock() const { return root / "run" / names().lock; }

    // Sends from another thread while this one serves the UI queue, as the event loop would.
    result<void> receive(const fw::hand_over_message& message) {
        auto sent = std::async(std::launch::async, [&] { return backend->process_.send_hand_over(names(), message); });
        while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) backend->run_until_idle();
        return sent.get();
    }
};

TEST(single_instance, the_running_copy_delivers_each_accepted_hand_over_to_the_callback) {
    const zuvo::testing::temp_folder folder;
    running_copy copy(folder.path());
    EXPECT_TRUE(copy.exits.empty());
    ASSERT_TRUE(copy.receive({1543, encode_hand_over_payload("/home/u", {"/p", "a|b", "", "zuvo-desktop://x"})}).ok());
    ASSERT_TRUE(copy.receive({1542, "cwd|a|b\0"s}).ok());
    ASSERT_TRUE(copy.receive({7, "cwd\0/p"s}).ok());  // answered, but ignored
    ASSERT_EQ(copy.handed.size(), 2u);
    EXPECT_EQ(copy.handed[0].cwd, "/home/u");
    EXPECT_EQ(copy.handed[0].arguments, (std::vector<std::string>{"/p", "a|b", "", "zuvo-desktop://x"}));
    EXPECT_EQ(copy.handed[1].cwd, "cwd");
    EXPECT_EQ(copy.handed[1].arguments, (std::vector<std::string>{"a", "b"}));
    const auto mode = std::filesystem::status(copy.channel()).permissions();
    EXPECT_EQ(mode & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(single_instance, a_second_copy_hands_over_and_exits_with_zero) {
    const zuvo::testing::temp_folder folder;
    running_copy first(folder.path());
    // The second copy runs its initialisation on another thread: its send waits for the first
    // copy's UI thread, which this thread serves.
    fw::headless::headless_process second_process(first.backend->os_);
    const std::vector<int>& second_exits = second_process.exits;
    auto second = std::async(std::launch::async, [&] {
        return settle_instance(second_process, running_copy::names(),
                               {"/second/zuvo-desktop", "zuvo-desktop://open?path=/trips"}, nullptr);
    });
    while (second.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) first.backend->run_until_idle();
    EXPECT_FALSE(second.get());
    EXPECT_EQ(second_exits, std::vector<int>{0});
    ASSERT_EQ(first.handed.size(), 1u);
    EXPECT_EQ(first.handed[0].arguments,
              (std::vector<std::string>{"/second/zuvo-desktop", "zuvo-desktop://open?path=/trips"}));
    EXPECT_FALSE(first.handed[0].cwd.empty());
}

TEST(single_instance, releasing_frees_the_lock_and_removes_the_channel) {
    const zuvo::testing::temp_folder folder;
    {
        running_copy first(folder.path());
        first.app->handle().cleanup_before_exit();
        EXPECT_FALSE(std::filesystem::exists(first.channel()));
        running_copy next(folder.path());
        EXPECT_TRUE(next.exits.empty()) << "the next start becomes the running copy";
        EXPECT_TRUE(std::filesystem::exists(next.channel()));
    }
}

TEST(single_instance, an_undone_clean_up_takes_the_lock_and_the_channel_again) {
    const zuvo::testing::temp_folder folder;
    running_copy first(folder.path());
    first.app->handle().cleanup_before_exit();
    first.app->handle().undo_cleanup_before_exit();
    ASSERT_TRUE(std::filesystem::exists(first.channel()));
    ASSERT_TRUE(first.receive({1543, encode_hand_over_payload("/home/u", {"/p", "zuvo-desktop://x"})}).ok());
    ASSERT_EQ(first.handed.size(), 1u);
    // The lock is held again: a next start is a second copy.
    auto held = fw::posix::instance_lock::try_acquire(first.lock());
    ASSERT_TRUE(held.ok());
    EXPECT_FALSE(held->has_value());
}

TEST(single_instance, an_undone_clean_up_leaves_a_copy_that_took_over_alone) {
    const zuvo::testing::temp_folder folder;
    running_copy first(folder.path());
    first.app->handle().cleanup_before_exit();
    running_copy next(folder.path());
    ASSERT_TRUE(next.exits.empty());
    first.app->handle().undo_cleanup_before_exit();
    // The channel is still the next copy's: what is sent there reaches it, not the first.
    ASSERT_TRUE(next.receive({1543, encode_hand_over_payload("/home/u", {"/p"})}).ok());
    EXPECT_EQ(next.handed.size(), 1u);
    EXPECT_TRUE(first.handed.empty());
}

TEST(single_instance, a_second_copy_gives_up_when_nobody_answers) {
    const zuvo::testing::temp_folder folder;
    fw::headless::headless_os os(folder.path());
    os.runtime = folder.path();
    fw::headless::headless_process process(os);
    const std::vector<int>& exits = process.exits;
    // Someone holds the lock but never listens: 40 connection attempts, then exit 0.
    auto held = fw::posix::instance_lock::try_acquire(folder.path() / running_copy::names().lock);
    ASSERT_TRUE(held.ok() && held->has_value());
    EXPECT_FALSE(settle_instance(process, running_copy::names(), {"/p"}, nullptr));
    EXPECT_EQ(exits, std::vector<int>{0});
}

}  // namespace
}  // namespace zuvo::app

namespace zuvo::app {
namespace {

TEST(single_instance, a_launch_token_sent_ahead_goes_with_the_next_hand_over_only) {
    const zuvo::testing::temp_folder folder;
    running_copy copy(folder.path());
    const std::string link = encode_hand_over_payload("/w", {"/p", "zuvo-desktop://open?path=/trips"});
    struct row {
        std::string token_payload;
        std::string expected;
    };
    const std::vector<row> rows = {
        {"gio-launch-7-host-zuvo_TIME4242", "gio-launch-7-host-zuvo_TIME4242"},
        {"", ""},
        {std::string(max_activation_token_bytes + 1, 'a'), ""},
        {"line\nbreak", ""},
        {"not\xff" "utf8", ""},
    };
    for (const auto& r : rows) {
        copy.handed.clear();
        ASSERT_TRUE(copy.receive({payload_kind_activation_token, r.token_payload}).ok());
        ASSERT_TRUE(copy.receive({payload_kind_zero_separated, link}).ok());
        ASSERT_TRUE(copy.receive({payload_kind_zero_separated, link}).ok());
        ASSERT_EQ(copy.handed.size(), 2u) << "a token alone reaches nothing";
        EXPECT_EQ(copy.handed[0].token, r.expected) << r.token_payload.size();
        EXPECT_EQ(copy.handed[1].token, "") << "used once";
        EXPECT_EQ(copy.handed[0].arguments, (std::vector<std::string>{"/p", "zuvo-desktop://open?path=/trips"}));
    }
}

TEST(single_instance, a_second_copy_sends_its_launchers_token_wayland_first) {
    struct row {
        const char* startup_id;
        const char* activation_token;
        std::string expected;
    };
    const std::vector<row> rows = {
        {"xterm-1_TIME99", nullptr, "xterm-1_TIME99"},
        {nullptr, "wayland-token", "wayland-token"},
        {"xterm-1_TIME99", "wayland-token", "wayland-token"},
        {nullptr, nullptr, ""},
    };
    for (const auto& r : rows) {
        const zuvo::testing::temp_folder folder;
        running_copy first(folder.path());
        r.startup_id ? ::setenv("DESKTOP_STARTUP_ID", r.startup_id, 1) : ::unsetenv("DESKTOP_STARTUP_ID");
        r.activation_token ? ::setenv("XDG_ACTIVATION_TOKEN", r.activation_token, 1) : ::unsetenv("XDG_ACTIVATION_TOKEN");
        fw::headless::headless_process second_process(first.backend->os_);
        auto second = std::async(std::launch::async, [&] {
            return settle_instance(second_process, running_copy::names(), {"/second/zuvo-desktop"}, nullptr);
        });
        while (second.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) first.backend->run_until_idle();
        ::unsetenv("DESKTOP_STARTUP_ID");
        ::unsetenv("XDG_ACTIVATION_TOKEN");
        EXPECT_EQ(second_process.exits, std::vector<int>{0});
        ASSERT_EQ(first.handed.size(), 1u);
        EXPECT_EQ(first.handed[0].token, r.expected);
    }
}

}  // namespace
}  // namespace zuvo::app
