#pragma once
// The hand-over channel between a second copy and the running one: a Unix stream socket in the
// runtime folder, mode 0600, that accepts only this user's processes. One frame per connection:
// kind (32-bit), length (32-bit), both little-endian, then the payload; the running copy answers
// one byte once the message has been handled.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "framework/hand_over_timing.h"
#include "framework/process_services.h"
#include "support/result.h"

namespace zuvo::fw::posix {

class hand_over_listener : public fw::hand_over_listener {
public:
    // Called on the listener's own thread; the answer is sent when it returns.
    using delivery = hand_over_delivery;

    // Binds the socket at `path`, replacing a stale one (the caller holds the instance lock).
    static result<std::unique_ptr<hand_over_listener>> listen(const std::filesystem::path& path, delivery deliver);
    ~hand_over_listener() override;

    // Closes and removes the socket; a hand-over in progress is abandoned.
    void stop() override;

    struct shared_state;

private:
    explicit hand_over_listener(std::shared_ptr<shared_state> state) : state_(std::move(state)) {}
    // The serving thread holds the state too: a delivery still waiting on the UI thread when the
    // listener stops finishes safely, and the thread closes the descriptors when it ends.
    std::shared_ptr<shared_state> state_;
    bool stopped_ = false;
};

// Connects (retrying), sends one frame and waits for the answer. An error says which step failed;
// callers of a second start treat every outcome alike.
result<void> send_hand_over(const std::filesystem::path& path, const hand_over_message& message,
                            const hand_over_timing& timing = {});

}  // namespace zuvo::fw::posix
