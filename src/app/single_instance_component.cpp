/*
 * Ties the instance lock to the hand-over channel for the life of the program. initialize gets the
 * lock, adopted or through settle_instance, then records the paths and starts listening; messages
 * go from the listener through deliver to the UI thread. release gives up channel and lock but
 * keeps the paths, because resume needs them to take both again.
 */
#include "src/app/single_instance_component.h"

#include <unistd.h>

#include <cstdio>
#include <future>

#include "src/app/hand_over_payload.h"
#include "src/app/instance_probe.h"

namespace zuvo::app {

namespace {

void exit_now(int code) {
    // _exit skips the stdio flush, so buffered output would be lost without this.
    std::fflush(nullptr);
    ::_exit(code);
}

}  // namespace

single_instance_component::single_instance_component(hand_over_callback callback,
                                                     std::optional<fw::posix::instance_lock> adopted,
                                                     std::function<void(int)> exit_process)
    : callback_(std::move(callback)), lock_(std::move(adopted)),
      exit_process_(exit_process ? std::move(exit_process) : exit_now) {}

result<void> single_instance_component::initialize(fw::app_handle app, const nlohmann::json* section) {
    if (auto shape = fw::require_map_section(section); !shape) return shape;
    auto folder = app.os().session_runtime_folder();
    // Without a runtime folder the program runs on, unprotected, rather than not at all.
    if (!folder) return {};
    const instance_paths paths = instance_paths_in(*folder, app.config().identifier);
    if (!lock_) {
        lock_ = settle_instance(paths, app.arguments(), [app] { app.cleanup_before_exit(); }, exit_process_);
        // paths_ is still unset here, so the component runs on without lock or channel and a later
        // resume returns at once.
        if (!lock_) return {};
    }
    paths_ = paths;
    listen(app);
    return {};
}

void single_instance_component::listen(const fw::app_handle& app) {
    // The handler holds a bare `this`, so the listener must not outlive the component.
    auto listener = fw::posix::hand_over_listener::listen(
        paths_->channel, [this, app](const fw::posix::hand_over_message& message) { deliver(app, message); });
    if (listener) listener_ = std::move(*listener);
}

void single_instance_component::resume(fw::app_handle app) {
    if (!paths_ || lock_) return;
    auto taken = fw::posix::instance_lock::try_acquire(paths_->lock);
    // Either the attempt failed or another copy holds the lock; in both cases no channel is
    // opened.
    if (!taken || !*taken) return;
    lock_ = std::move(**taken);
    listen(app);
}

void single_instance_component::deliver(const fw::app_handle& app, const fw::posix::hand_over_message& message) {
    auto handed = decode_hand_over_payload(message.kind, message.payload);
    if (!handed) return;
    // The callback runs on the UI thread; the answer to the second copy waits for it.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    app.post_to_ui([this, app, handed = std::move(*handed), done] {
        if (callback_) callback_(app, handed.arguments, handed.working_folder);
        // Set even when there is no callback, or the wait below would never end.
        done->set_value();
    });
    finished.wait();
}

void single_instance_component::release() {
    // The channel goes first, so a copy that takes the lock next never finds our socket.
    if (listener_) listener_->stop();
    listener_.reset();
    if (lock_) lock_->release();
    lock_.reset();
}

}  // namespace zuvo::app
