// The hand-over channel's bounds, through real sockets: a frame no larger than the limit is
// delivered, a larger one is refused unread, and clients that connect and send nothing, more of
// them than the listener reads at a time, do not keep a sender out.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "framework/posix/hand_over_channel.h"
#include "helpers/temp_folder.h"

namespace zuvo::fw::posix {
namespace {

constexpr int idle_clients = 40;

int connect_idle(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Some find the backlog full: they are as idle as the others.
    (void)::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

TEST(hand_over_channel, delivers_up_to_the_limit_past_idle_clients_and_refuses_a_larger_frame) {
    testing::temp_folder folder;
    const auto path = folder / "channel";
    std::mutex lock;
    std::vector<std::size_t> delivered;
    auto listener = hand_over_listener::listen(path, [&](const hand_over_message& message) {
        std::lock_guard guard(lock);
        delivered.push_back(message.payload.size());
    });
    ASSERT_TRUE(listener.ok()) << listener.message();
    std::vector<int> idle;
    for (int n = 0; n < idle_clients; ++n) idle.push_back(connect_idle(path));

    struct row {
        std::size_t payload_bytes;
        bool accepted;
    };
    const std::vector<row> rows = {{1, true}, {max_hand_over_payload_bytes, true}, {max_hand_over_payload_bytes + 1, false}};
    for (const auto& r : rows) {
        const auto sent = send_hand_over(path, {1543, std::string(r.payload_bytes, 'x')});
        EXPECT_EQ(sent.ok(), r.accepted) << r.payload_bytes << ": " << (sent.ok() ? "" : sent.message());
    }
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(delivered, (std::vector<std::size_t>{1, max_hand_over_payload_bytes}));
    }
    for (const int fd : idle) ::close(fd);
    (*listener)->stop();
}

// A start that connected earlier but whose frame comes in later (a slow or stopped sender, or
// connections read side by side) does not undo a later start's link: the newest connection wins.
TEST(hand_over_channel, a_frame_that_completes_after_a_later_connections_is_answered_but_not_delivered) {
    testing::temp_folder folder;
    const auto path = folder / "channel";
    std::mutex lock;
    std::vector<std::string> delivered;
    auto listener = hand_over_listener::listen(path, [&](const hand_over_message& message) {
        std::lock_guard guard(lock);
        delivered.push_back(message.payload);
    });
    ASSERT_TRUE(listener.ok()) << listener.message();

    // The earlier start: its frame's header now, its payload only after the later start's is in.
    const int earlier = connect_idle(path);
    const std::string old_link = "earlier";
    // Kind and length, each 32 bits, least significant byte first.
    const unsigned char header[8] = {1543 & 0xFF, 1543 >> 8, 0, 0, static_cast<unsigned char>(old_link.size()), 0, 0, 0};
    ASSERT_EQ(::write(earlier, header, sizeof header), static_cast<ssize_t>(sizeof header));

    ASSERT_TRUE(send_hand_over(path, {1543, "later"}).ok());
    ASSERT_EQ(::write(earlier, old_link.data(), old_link.size()), static_cast<ssize_t>(old_link.size()));
    // The earlier sender still gets its answer, as every start does.
    char answer = 0;
    EXPECT_EQ(::read(earlier, &answer, 1), 1);
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(delivered, std::vector<std::string>{"later"});
    }
    ::close(earlier);
    (*listener)->stop();
}

}  // namespace
}  // namespace zuvo::fw::posix
