#include "framework/posix/hand_over_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <cstring>

namespace zuvo::fw::posix {

namespace {

constexpr std::size_t max_payload_bytes = 16 * 1024 * 1024;
constexpr int frame_read_timeout_ms = 10000;

result<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) return fail("socket path too long: " + text);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

void put_u32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t get_u32(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Reads exactly `size` bytes, waiting at most `timeout_ms` for each chunk.
bool read_exactly(int fd, void* buffer, std::size_t size, int timeout_ms) {
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, timeout_ms) <= 0) return false;
        const ssize_t got = ::read(fd, out, size);
        if (got <= 0) return false;
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool peer_is_this_user(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

struct hand_over_listener::shared_state {
    std::filesystem::path path;
    int socket_fd = -1;
    int wake_read = -1;
    int wake_write = -1;
    delivery deliver;

    ~shared_state() {
        for (int fd : {socket_fd, wake_read, wake_write})
            if (fd >= 0) ::close(fd);
    }
};

namespace {

void serve_one(hand_over_listener::shared_state& state, int connection) {
    unsigned char header[8];
    if (!read_exactly(connection, header, sizeof header, frame_read_timeout_ms)) return;
    hand_over_message message;
    message.kind = get_u32(header);
    const std::uint32_t length = get_u32(header + 4);
    if (length > max_payload_bytes) return;
    message.payload.resize(length);
    if (length > 0 && !read_exactly(connection, message.payload.data(), length, frame_read_timeout_ms)) return;
    state.deliver(message);
    write_all(connection, std::string(1, '\1'));
}

void serve(const std::shared_ptr<hand_over_listener::shared_state>& state) {
    for (;;) {
        pollfd waiting[2] = {{state->socket_fd, POLLIN, 0}, {state->wake_read, POLLIN, 0}};
        if (::poll(waiting, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waiting[1].revents != 0) return;
        const int connection = ::accept4(state->socket_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        if (peer_is_this_user(connection)) serve_one(*state, connection);
        ::close(connection);
    }
}

}  // namespace

result<std::unique_ptr<hand_over_listener>> hand_over_listener::listen(const std::filesystem::path& path,
                                                                       delivery deliver) {
    auto address = socket_address(path);
    if (!address) return address.failure();
    auto state = std::make_shared<shared_state>();
    state->path = path;
    state->deliver = std::move(deliver);
    state->socket_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (state->socket_fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
    ::unlink(path.c_str());
    // Created 0600 from the start: no moment in which another user could connect.
    const mode_t previous = ::umask(0177);
    const int bound = ::bind(state->socket_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    ::umask(previous);
    if (bound != 0 || ::listen(state->socket_fd, 8) != 0)
        return fail("cannot listen on " + path.string() + ": " + std::strerror(errno));
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
    state->wake_read = wake[0];
    state->wake_write = wake[1];
    std::thread([state] { serve(state); }).detach();
    return std::unique_ptr<hand_over_listener>(new hand_over_listener(std::move(state)));
}

hand_over_listener::~hand_over_listener() { stop(); }

void hand_over_listener::stop() {
    if (stopped_) return;
    stopped_ = true;
    ::unlink(state_->path.c_str());
    [[maybe_unused]] const ssize_t woken = ::write(state_->wake_write, "x", 1);
}

result<void> send_hand_over(const std::filesystem::path& path, const hand_over_message& message,
                            const send_timing& timing) {
    auto address = socket_address(path);
    if (!address) return address.failure();
    int fd = -1;
    for (int attempt = 0; attempt < timing.find_attempts; ++attempt) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) break;
        ::close(fd);
        fd = -1;
        if (attempt + 1 < timing.find_attempts) ::usleep(static_cast<useconds_t>(timing.find_interval_ms) * 1000);
    }
    if (fd < 0) return fail("the running copy was not found");
    // Whoever listens could be another local user who took the name: the arguments (a sign-in
    // token, say) go only to this user's own process.
    if (!peer_is_this_user(fd)) {
        ::close(fd);
        return fail("the listener belongs to another user");
    }
    std::string frame;
    put_u32(frame, message.kind);
    put_u32(frame, static_cast<std::uint32_t>(message.payload.size()));
    frame += message.payload;
    const bool sent = write_all(fd, frame);
    char answer = 0;
    const bool answered = sent && read_exactly(fd, &answer, 1, timing.answer_timeout_ms);
    ::close(fd);
    if (!sent) return fail("the hand-over could not be sent");
    if (!answered) return fail("the running copy did not answer");
    return {};
}

}  // namespace zuvo::fw::posix
