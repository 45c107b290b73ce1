#include "framework/posix/hand_over_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace zuvo::fw::posix {

namespace {

// The whole frame must arrive within this, counted for each connection from its acceptance; a
// second copy writes it at once.
constexpr auto frame_deadline = std::chrono::milliseconds(2000);
constexpr auto answer_deadline = std::chrono::milliseconds(1000);
constexpr int listen_backlog = 8;
// Connections read at the same time, each on a thread of its own. When they are all taken, the
// oldest one still waiting for its frame is dropped for the newcomer: clients that connect and
// send nothing cannot keep a second start out.
constexpr std::size_t max_connections = 16;

result<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) return fail("socket path too long: " + text);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// Least significant byte first, whatever the machine's own order: 0x0102 goes out as 02 01 00 00.
void put_u32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t get_u32(const unsigned char* bytes) {
    // The top byte is widened to unsigned first: as an int, a byte of 0x80 or more shifted by 24
    // would reach the sign bit.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

using clock = std::chrono::steady_clock;

int milliseconds_left(clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    // Zero makes poll return at once when the deadline has passed. The cap of 60000 keeps the
    // value inside an int; wait_for polls again while time remains.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
}

// Waits for `events` on a non-blocking descriptor until the deadline.
bool wait_for(int fd, short events, clock::time_point deadline) {
    for (;;) {
        pollfd waiting{fd, events, 0};
        const int ready = ::poll(&waiting, 1, milliseconds_left(deadline));
        if (ready > 0) return true;
        if (ready == 0 && clock::now() >= deadline) return false;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// Reads exactly `size` bytes before the deadline: a peer that trickles bytes gains nothing.
bool read_exactly(int fd, void* buffer, std::size_t size, clock::time_point deadline) {
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::recv(fd, out, size, 0);
        // The peer closed before the full size arrived, so a cut-off frame is dropped, not
        // delivered in part.
        if (got == 0) return false;
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
            if (!wait_for(fd, POLLIN, deadline)) return false;
            continue;
        }
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool write_all(int fd, const std::string& bytes, clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // With MSG_NOSIGNAL a peer that has closed gives an ordinary error; a SIGPIPE could end
        // the whole process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
            if (!wait_for(fd, POLLOUT, deadline)) return false;
            continue;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool peer_is_this_user(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    // The credentials come from the kernel, not from the peer, and a failed query counts as a
    // different user.
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

struct hand_over_listener::shared_state {
    std::filesystem::path path;
    int socket_fd = -1;
    int wake_read = -1;
    int wake_write = -1;
    delivery deliver;

    // Connections being read, oldest first; a connection leaves the list before it is closed, so a
    // descriptor in the list is always open and its own.
    struct connection {
        int fd;
        bool reading;  // false once its frame is in: it is delivered, not dropped
    };
    // Connections are numbered as they are accepted, under connections_lock.
    std::uint64_t accepted = 0;
    std::mutex connections_lock;
    std::list<connection> connections;
    std::condition_variable connection_ended;
    // Deliveries go one at a time, and none after the listener stops. Stopping takes no lock: it
    // runs on the UI thread, which a delivery in progress may be waiting for.
    std::mutex delivery_lock;
    std::atomic<bool> stopped = false;
    // The number of the newest connection delivered, under delivery_lock. Connections are read
    // side by side, so an earlier start's frame can come in after a later one's: it is answered,
    // but it does not undo the later start's link.
    std::uint64_t newest_delivered = 0;

    // Runs when the last owner lets go, be it the listener or the serving thread, so neither finds
    // a descriptor closed while it still uses it. Those not opened yet are still -1 and are
    // skipped.
    ~shared_state() {
        for (int fd : {socket_fd, wake_read, wake_write})
            if (fd >= 0) ::close(fd);
    }
};

namespace {

using shared_state = hand_over_listener::shared_state;

void forget(shared_state& state, int connection) {
    std::lock_guard lock(state.connections_lock);
    std::erase_if(state.connections, [&](const auto& c) { return c.fd == connection; });
    state.connection_ended.notify_all();
}

bool frame_read(shared_state& state, int connection) {
    std::lock_guard lock(state.connections_lock);
    for (auto& c : state.connections)
        if (c.fd == connection) {
            c.reading = false;
            return true;
        }
    return false;  // dropped meanwhile
}

void serve_one(shared_state& state, int connection, std::uint64_t number) {
    const auto deadline = clock::now() + frame_deadline;
    unsigned char header[8];
    if (!read_exactly(connection, header, sizeof header, deadline)) return;
    hand_over_message message;
    message.kind = get_u32(header);
    const std::uint32_t length = get_u32(header + 4);
    if (length > max_hand_over_payload_bytes) return;
    message.payload.resize(length);
    if (length > 0 && !read_exactly(connection, message.payload.data(), length, deadline)) return;
    if (!frame_read(state, connection)) return;
    {
        std::lock_guard lock(state.delivery_lock);
        if (state.stopped) return;
        if (number > state.newest_delivered) {
            state.newest_delivered = number;
            state.deliver(message);
        }
    }
    write_all(connection, std::string(1, '\1'), clock::now() + answer_deadline);
}

// Makes room for one more connection: the oldest still reading its frame is shut down, which
// ends its thread's wait at once.
void make_room(shared_state& state) {
    std::unique_lock lock(state.connections_lock);
    while (state.connections.size() >= max_connections) {
        auto oldest = std::find_if(state.connections.begin(), state.connections.end(), [](const auto& c) { return c.reading; });
        if (oldest != state.connections.end()) {
            ::shutdown(oldest->fd, SHUT_RDWR);
            oldest->reading = false;  // shut down once; its thread removes it
        }
        // Wait for a thread to end; every one ends within its deadlines.
        state.connection_ended.wait_for(lock, std::chrono::milliseconds(100));
    }
}

void serve(const std::shared_ptr<shared_state>& state) {
    for (;;) {
        pollfd waiting[2] = {{state->socket_fd, POLLIN, 0}, {state->wake_read, POLLIN, 0}};
        if (::poll(waiting, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waiting[1].revents != 0) return;
        const int connection = ::accept4(state->socket_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) continue;
        if (!peer_is_this_user(connection)) {
            ::close(connection);
            continue;
        }
        make_room(*state);
        std::uint64_t number = 0;
        {
            std::lock_guard lock(state->connections_lock);
            state->connections.push_back({connection, true});
            number = ++state->accepted;
        }
        std::thread([state, connection, number] {
            serve_one(*state, connection, number);
            forget(*state, connection);
            ::close(connection);
        }).detach();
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
    if (bound != 0 || ::listen(state->socket_fd, listen_backlog) != 0)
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
    state_->stopped = true;
    ::unlink(state_->path.c_str());
    [[maybe_unused]] const ssize_t woken = ::write(state_->wake_write, "x", 1);
}

namespace {

enum class connect_outcome { connected, nobody, busy, failed };

connect_outcome try_connect(int fd, const sockaddr_un& address) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return connect_outcome::connected;
    switch (errno) {
        // A full backlog: the running copy is there but does not accept (stopped or busy).
        case EAGAIN: return connect_outcome::busy;
        case ENOENT:
        // No socket file, or one left behind without a listener. The running copy may still be
        // starting, so the caller tries again.
        case ECONNREFUSED: return connect_outcome::nobody;
        default: return connect_outcome::failed;
    }
}

}  // namespace

result<void> send_hand_over(const std::filesystem::path& path, const hand_over_message& message,
                            const hand_over_timing& timing) {
    // Refused here because the cast into the frame below would silently drop the higher bits.
    if (message.kind > 0xFFFFFFFFu) return fail("a frame's kind has 32 bits");
    auto address = socket_address(path);
    if (!address) return address.failure();
    const auto interval = std::chrono::milliseconds(timing.find_interval_ms);
    int fd = -1;
    // Once the running copy is found, connecting, sending and the answer share one deadline.
    std::optional<clock::time_point> deadline;
    for (int attempt = 0;; ++attempt) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
        const connect_outcome outcome = try_connect(fd, *address);
        if (outcome == connect_outcome::connected) break;
        ::close(fd);
        fd = -1;
        if (outcome == connect_outcome::failed) return fail(std::string("cannot connect: ") + std::strerror(errno));
        if (outcome == connect_outcome::busy && !deadline)
            deadline = clock::now() + std::chrono::milliseconds(timing.answer_timeout_ms);
        // Two limits apply. While nobody listens the attempts count: by default 40 with 39 pauses
        // of 25 ms between them, about a second. Once a busy listener has been met the deadline
        // counts instead, and a pause that would reach it is not begun.
        if (deadline ? clock::now() + interval >= *deadline : attempt + 1 >= timing.find_attempts)
            return fail(deadline ? "the running copy did not answer" : "the running copy was not found");
        std::this_thread::sleep_for(interval);
    }
    if (!deadline) deadline = clock::now() + std::chrono::milliseconds(timing.answer_timeout_ms);
    // Whoever listens could be another local user who took the name: the arguments (a sign-in
    // token, say) go only to this user's own process.
    if (!peer_is_this_user(fd)) {
        ::close(fd);
        return fail("the listener belongs to another user");
    }
    std::string frame;
    put_u32(frame, static_cast<std::uint32_t>(message.kind));
    put_u32(frame, static_cast<std::uint32_t>(message.payload.size()));
    frame += message.payload;
    const bool sent = write_all(fd, frame, *deadline);
    char answer = 0;
    // The byte's value is not looked at; its arrival is the confirmation. After a failed send no
    // answer is awaited.
    const bool answered = sent && read_exactly(fd, &answer, 1, *deadline);
    ::close(fd);
    if (!sent) return fail("the hand-over could not be sent");
    if (!answered) return fail("the running copy did not answer");
    return {};
}

}  // namespace zuvo::fw::posix
