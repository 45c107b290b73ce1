#pragma once
// The handlers of one event: each held by a reference from add_X until remove_X or Close, raised
// in the order they were added. A handler removed while the event is raised is not called.
#include <atomic>
#include <utility>
#include <vector>

#include "tests/win32/standin/com_object.h"

namespace standin {

// Tokens are unique across all events and objects; the count of handlers held is for tests.
INT64 next_event_token();
std::atomic<int>& held_handler_count();

template <class Handler>
class event_handlers {
public:
    event_handlers() = default;
    event_handlers(const event_handlers&) = delete;
    event_handlers& operator=(const event_handlers&) = delete;
    ~event_handlers() { clear(); }

    HRESULT add(Handler* handler, EventRegistrationToken* token) {
        if (!handler || !token) return E_POINTER;
        token->value = next_event_token();
        entries_.emplace_back(token->value, com_ptr<Handler>::share(handler));
        ++held_handler_count();
        return S_OK;
    }
    HRESULT remove(EventRegistrationToken token) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == token.value) {
                auto released = std::move(it->second);
                entries_.erase(it);
                --held_handler_count();
                return S_OK;
            }
        }
        return S_OK;  // an unknown token is no error
    }
    template <class... Args>
    void raise(Args... args) {
        std::vector<INT64> tokens;
        for (const auto& entry : entries_) tokens.push_back(entry.first);
        for (INT64 token : tokens) {
            com_ptr<Handler> handler;
            for (const auto& entry : entries_) {
                if (entry.first == token) handler = entry.second;
            }
            if (handler) handler->Invoke(args...);
        }
    }
    void clear() {
        auto released = std::move(entries_);
        entries_.clear();
        held_handler_count() -= static_cast<int>(released.size());
    }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<std::pair<INT64, com_ptr<Handler>>> entries_;
};

}  // namespace standin
