#include "src/single_instance/single_instance_component.h"

#include <future>
#include <utility>

#include "src/single_instance/hand_over_payload.h"
#include "src/single_instance/instance_names.h"
#include "src/single_instance/instance_probe.h"

namespace zuvo::app {

single_instance_component::single_instance_component(hand_over_callback callback,
                                                     std::unique_ptr<fw::instance_lock> adopted)
    : callback_(std::move(callback)), lock_(std::move(adopted)) {}

result<void> single_instance_component::initialize(fw::app_handle app, const nlohmann::json* section) {
    if (auto shape = fw::require_map_section(section); !shape) return shape;
    ui_thread_ = std::this_thread::get_id();
    fw::process_services& process = app.process();
    const fw::instance_names names = instance_names_for(app.config().identifier);
    // Without a lock the program runs on, unprotected, rather than not at all.
    if (!lock_) lock_ = settle_instance(process, names, app.arguments(), [app] { app.cleanup_before_exit(); });
    names_ = names;
    if (!lock_) return {};
    listen(app);
    return {};
}

void single_instance_component::listen(const fw::app_handle& app) {
    auto listener = app.process().listen_for_hand_overs(
        *lock_, *names_, [this, app](const fw::hand_over_message& message) { deliver(app, message); });
    if (listener) listener_ = std::move(*listener);
}

void single_instance_component::resume(fw::app_handle app) {
    if (!names_ || lock_) return;
    auto taken = app.process().lock_instance(*names_);
    if (!taken || !*taken) return;
    lock_ = std::move(**taken);
    listen(app);
}

void single_instance_component::deliver(const fw::app_handle& app, const fw::hand_over_message& message) {
    if (message.kind == payload_kind_activation_token) {
        pending_token_ = decode_activation_token(message.payload).value_or("");
        return;
    }
    auto handed = decode_hand_over_payload(message.kind, message.payload);
    if (!handed) return;
    const std::string token = std::exchange(pending_token_, {});
    // Where the platform delivers inside the event loop (a window message) the callback runs
    // there; from the listener's own thread it is posted, and the answer waits for it.
    if (std::this_thread::get_id() == ui_thread_) {
        if (callback_) callback_(app, handed->arguments, handed->working_folder, token);
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    app.post_to_ui([this, app, handed = std::move(*handed), token, done] {
        if (callback_) callback_(app, handed.arguments, handed.working_folder, token);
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
