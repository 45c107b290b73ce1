#include "framework/posix/helper_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <cstring>

extern char** environ;

namespace zuvo::fw::posix {

namespace {

std::string system_error(const char* what, int code) { return std::string(what) + ": " + std::strerror(code); }

class descriptor {
public:
    explicit descriptor(int fd = -1) : fd_(fd) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Lowers `process` (0: this one) to background work: where processors are few, the window's
// processes go first. The idle scheduling class gives it a processor only when no other task
// wants one (the nice value counts where the class is refused); the idle I/O priority does the
// same for the disk. A failure leaves the process as it was.
void run_in_background(pid_t process) {
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(process), helper_niceness);
#ifdef __linux__
    const sched_param no_priority{};
    (void)::sched_setscheduler(process, SCHED_IDLE, &no_priority);
    // ioprio_set has no C library wrapper: IOPRIO_WHO_PROCESS, IOPRIO_CLASS_IDLE.
    constexpr int ioprio_who_process = 1;
    constexpr int ioprio_class_idle = 3;
    constexpr int ioprio_class_shift = 13;
    (void)::syscall(SYS_ioprio_set, ioprio_who_process, process, ioprio_class_idle << ioprio_class_shift);
#endif
}

int wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

}  // namespace

result<std::string> run_helper_program(const std::filesystem::path& program, std::string_view input,
                                       std::size_t max_output) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return fail(system_error("socketpair", errno));
    descriptor ours(ends[0]), theirs(ends[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), 1);
    // Nothing of this process (its instance lock, its sockets) passes to the helper.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const std::string name = program.string();
    char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, name.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return fail(system_error("cannot start the helper", spawned));
    theirs.reset();
    // posix_spawn returns once the helper's program is loaded and its dynamic loader begins: from
    // here on, that work and the helper's own run in the background. (posix_spawn's own
    // scheduling attributes take no idle class.)
    run_in_background(child);

    // Writing and reading take turns as the helper allows, so a helper that answers while it
    // still reads never waits on this side.
    std::string output;
    bool too_long = false;
    std::string_view unsent = input;
    if (unsent.empty()) ::shutdown(ours.get(), SHUT_WR);
    for (;;) {
        pollfd watched{ours.get(), static_cast<short>(POLLIN | (unsent.empty() ? 0 : POLLOUT)), 0};
        if (::poll(&watched, 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched.revents & POLLOUT) {
            const ssize_t sent = ::send(ours.get(), unsent.data(), unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) unsent.remove_prefix(static_cast<std::size_t>(sent));
            // A helper that stopped reading gets no more; its answer still counts.
            if (sent < 0 && errno != EAGAIN && errno != EINTR) unsent = {};
            if (unsent.empty()) ::shutdown(ours.get(), SHUT_WR);
        }
        if (watched.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[16384];
            const ssize_t got = ::recv(ours.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (got <= 0) break;
            if (output.size() + static_cast<std::size_t>(got) > max_output) {
                too_long = true;
                ::kill(child, SIGKILL);
                break;
            }
            output.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ours.reset();
    const int status = wait_for(child);
    if (too_long) return fail("the helper wrote more than it may");
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("the helper did not end well");
    return output;
}

void end_with_starter() {
#ifdef __linux__
    // A starter that ended before this leaves the helper its input cut short (it is then refused)
    // or no one to read its answer (it then takes back what it made).
    (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // Its starter lowered it already; a helper started otherwise lowers itself.
    run_in_background(0);
}

}  // namespace zuvo::fw::posix
