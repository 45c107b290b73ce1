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

}  // namespace
}  // namespace zuvo::fw::posix
