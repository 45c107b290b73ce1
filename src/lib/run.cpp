/*
 * Prepares everything the shell module needs in one launch value, then loads the module and gives
 * it control. The order matters: the identifier in the configuration names the lock, and the lock
 * is settled before the module is loaded.
 */
#include "src/lib/run.h"

#include <dlfcn.h>
#include <pthread.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "framework/fail_fast.h"
#include "framework/posix/runtime_folder.h"
#include "src/app/instance_probe.h"
#include "src/lib/launch.h"

namespace zuvo::lib {

namespace {

constexpr std::size_t configuration_stack_bytes = 8 * 1024 * 1024;

struct configuration_job {
    std::optional<result<config::configuration>> assembled;
};

void* assemble_on_thread(void* job) {
    static_cast<configuration_job*>(job)->assembled.emplace(config::assemble_configuration());
    return nullptr;
}

config::configuration assemble_with_large_stack() {
    configuration_job job;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, configuration_stack_bytes);
    pthread_t thread;
    // The thread writes into `job` on this stack frame, so the join below must come before any use
    // of the result and before returning.
    const int failed = pthread_create(&thread, &attributes, assemble_on_thread, &job);
    pthread_attr_destroy(&attributes);
    // pthread_create returns its error number rather than setting errno, hence strerror on the
    // return value.
    if (failed != 0) fw::fail_fast(std::string("unable to create thread with 8MiB stack: ") + std::strerror(failed));
    pthread_join(thread, nullptr);
    if (!*job.assembled) fw::fail_fast("error while running ZUVO: " + job.assembled->message());
    return std::move(job.assembled->value());
}

// The shell module lives beside the executable.
std::filesystem::path shell_module_path() {
    std::error_code ec;
    auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    // With a bare file name dlopen searches the loader's library paths instead of one folder.
    if (ec) return shell_module_file;
    return program.parent_path() / shell_module_file;
}

}  // namespace

void run(int argc, char** argv) {
    launch started;
    started.arguments.assign(argv, argv + argc);
    started.configuration = assemble_with_large_stack();

    // A second copy hands over and ends here, before the GUI stack is loaded.
    if (auto folder = fw::posix::runtime_folder()) {
        // No clean-up is passed, as nothing has been set up yet. Without a runtime folder this
        // step is skipped and the shell receives an empty lock.
        started.lock = app::settle_instance(app::instance_paths_in(*folder, started.configuration.identifier),
                                            started.arguments, nullptr, [](int code) {
                                                std::fflush(nullptr);
                                                ::_exit(code);
                                            });
    }

    // RTLD_NOW resolves the module's undefined symbols here, so an unresolved function ends in the
    // message below rather than at its first call later.
    void* module = dlopen(shell_module_path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) fw::fail_fast(std::string("error while running ZUVO: cannot load the shell: ") + dlerror());
    auto* entry = reinterpret_cast<void (*)(launch&)>(dlsym(module, shell_entry_symbol));
    if (!entry) fw::fail_fast(std::string("error while running ZUVO: cannot load the shell: ") + dlerror());
    entry(started);
    std::abort();  // the entry never returns
}

}  // namespace zuvo::lib
