/*
 * Implements the process services on Linux: the program's own arguments and file, ending and
 * restarting it, loading modules, running helpers, and the single-instance protocol. Modules and
 * helpers are looked up beside the running program's file. The instance lock and the hand-over
 * channel both live in the folder that runtime_folder_ returns, so a second copy finds the first
 * only if both get the same folder. A copy takes the lock first: the holder then listens for
 * hand-overs, and a copy that is refused the lock can send its message instead.
 */
#include "framework/posix/posix_process.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "framework/posix/hand_over_channel.h"
#include "framework/posix/helper_process.h"
#include "framework/posix/instance_lock.h"
#include "framework/posix/runtime_folder.h"
#include "framework/posix/xdg_environment.h"

namespace zuvo::fw::posix {

namespace {

class held_file_lock : public fw::instance_lock {
public:
    explicit held_file_lock(posix::instance_lock lock) : lock_(std::move(lock)) {}
    void release() override { lock_.release(); }

private:
    posix::instance_lock lock_;
};

// Thread entry for run_on_large_stack: `job` points to the caller's own function object, which
// stays valid because the caller joins the thread before returning.
void* run_job(void* job) {
    (*static_cast<const std::function<void()>*>(job))();
    return nullptr;
}

}  // namespace

// An empty source falls back to posix::runtime_folder; another source moves the lock and the
// channel together.
posix_process::posix_process(folder_source runtime_folder)
    : runtime_folder_(runtime_folder ? std::move(runtime_folder) : folder_source(posix::runtime_folder)) {}

std::vector<std::string> posix_process::arguments() const {
    // The bytes as they were given, each ended by a zero byte.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> split;
    // Empty arguments are kept: the bytes "a", 0, 0, "b", 0 give "a", "" and "b". The last zero
    // byte ends "b" and adds no further entry.
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find('\0', start);
        split.push_back(all.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return split;
}

std::string posix_process::working_folder() const {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

result<std::filesystem::path> posix_process::program_path() const {
    std::error_code ec;
    auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return fail("cannot name the program's file: " + ec.message());
    return program;
}

// A variable that is set but empty counts as missing, so the next name is tried.
std::string posix_process::activation_token() const {
    // Wayland's token first: a launcher on Wayland may set both.
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
        if (const char* token = std::getenv(name); token && *token) return token;
    return {};
}

result<void> posix_process::run_on_large_stack(std::size_t stack_bytes, const std::function<void()>& job) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread;
    const int failed = pthread_create(&thread, &attributes, run_job, const_cast<std::function<void()>*>(&job));
    pthread_attr_destroy(&attributes);
    if (failed != 0) return fail(std::strerror(failed));
    pthread_join(thread, nullptr);
    return {};
}

void posix_process::end_process(int code) {
    // _exit runs no exit handlers or static destructors and flushes no stdio buffers, so pending
    // output is written out here first.
    std::fflush(nullptr);
    ::_exit(code);
}

// Returns only on failure, since a successful execv replaces this process. `arguments` is the
// whole argument vector, program name included, and argv merely borrows its strings.
result<void> posix_process::restart(const std::vector<std::string>& arguments) {
    std::fflush(nullptr);
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    return fail(std::string("cannot start the program again: ") + std::strerror(errno));
}

result<void*> posix_process::load_module_entry(const std::string& module_file, const std::string& entry) {
    auto program = program_path();
    // If the program's path cannot be read, the bare name is left to dlopen's own search. An empty
    // `module_file` means the entry is looked up in the program itself.
    const std::filesystem::path module = program ? program->parent_path() / module_file : std::filesystem::path(module_file);
    // Local: libraries loaded later (the GL driver) look their symbols up in a small global scope.
    void* handle = ::dlopen(module_file.empty() ? nullptr : module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return fail(::dlerror());
    void* address = ::dlsym(handle, entry.c_str());
    if (!address) return fail(::dlerror());
    return address;
}

result<std::string> posix_process::run_helper(const std::string& helper_file, std::string_view input,
                                              std::size_t max_output) {
    auto program = program_path();
    if (!program) return program.failure();
    return run_helper_program(program->parent_path() / helper_file, input, max_output);
}

void posix_process::end_with_starter() { posix::end_with_starter(); }

// Three outcomes: an error when the folder or lock file cannot be used, an empty optional when
// another process holds the lock, and otherwise the lock, which the caller then owns.
result<std::optional<std::unique_ptr<fw::instance_lock>>> posix_process::lock_instance(const instance_names& names) {
    auto folder = runtime_folder_();
    if (!folder) return folder.failure();
    auto lock = posix::instance_lock::try_acquire(*folder / names.lock);
    if (!lock) return lock.failure();
    if (!*lock) return std::optional<std::unique_ptr<fw::instance_lock>>();
    return std::optional<std::unique_ptr<fw::instance_lock>>(std::make_unique<held_file_lock>(std::move(**lock)));
}

result<void> posix_process::send_hand_over(const instance_names& names, const hand_over_message& message) {
    auto folder = runtime_folder_();
    if (!folder) return folder.failure();
    return posix::send_hand_over(*folder / names.channel, message);
}

// The unnamed lock parameter is not read; it makes callers show that they hold the instance lock.
// listen() unlinks whatever socket is at the path, so a caller without the lock would cut the
// running copy off from later starts.
result<std::unique_ptr<fw::hand_over_listener>> posix_process::listen_for_hand_overs(fw::instance_lock&,
                                                                                     const instance_names& names,
                                                                                     hand_over_delivery deliver) {
    auto folder = runtime_folder_();
    if (!folder) return folder.failure();
    auto listener = posix::hand_over_listener::listen(*folder / names.channel, std::move(deliver));
    if (!listener) return listener.failure();
    return std::unique_ptr<fw::hand_over_listener>(std::move(*listener));
}

}  // namespace zuvo::fw::posix

namespace zuvo::fw {

// The static is initialised by the first call alone, and later calls return the same object.
process_services& this_process() {
    // The program's first call, while it has one thread: from here on every reader of the XDG
    // folders (GLib, the web engine, programs started from here) sees only valid values.
    static posix::posix_process process = [] {
        posix::drop_relative_xdg_folders();
        return posix::posix_process();
    }();
    return process;
}

}  // namespace zuvo::fw
