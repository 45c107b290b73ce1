/*
 * Turns WinHTTP's callback-driven calls into blocking steps. A step clears the previous result,
 * starts its call and blocks in wait(), while on_status stores the outcome in the shared state and
 * sets the event that wakes it. The callback must be installed and the request attached before a
 * step runs: on_status finds the state through the context value, and the closing notice gives up
 * the reference that attach() took.
 */
#include "support/http/winhttp_steps_windows.h"

#include <algorithm>

namespace zuvo::http {

struct winhttp_steps::shared {
    HANDLE step_done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Written by WinHTTP's thread before it signals step_done, read here after the wait.
    DWORD error = 0;
    DWORD bytes = 0;
    DWORD secure_failure_flags = 0;
    // This side's, and WinHTTP's from attach() until it reports the request closed.
    std::atomic<int> references{1};

    // Whichever side lets go last deletes the state, so destroying the steps before the request
    // has closed leaves the callback a live object.
    static void release(shared* s) {
        if (s->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete s;
    }

    ~shared() {
        if (step_done != nullptr) ::CloseHandle(step_done);
    }
};

namespace {

// How often a wait without other news looks at the cancel flag.
constexpr DWORD cancel_poll_ms = 20;

}  // namespace

void CALLBACK winhttp_steps::on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) noexcept {
    auto* s = reinterpret_cast<shared*>(context);
    if (s == nullptr) return;  // the session's and the connections' own notices
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        ::SetEvent(s->step_done);
        break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        s->bytes = *static_cast<const DWORD*>(info);
        ::SetEvent(s->step_done);
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        s->bytes = length;
        ::SetEvent(s->step_done);
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        s->error = static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError;
        // ok() reads error 0 as success, so a failure must never carry it.
        if (s->error == 0) s->error = ERROR_WINHTTP_INTERNAL_ERROR;
        ::SetEvent(s->step_done);
        break;
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
        // No signal here: the flags only explain a failure, and the wait ends on the request
        // error.
        s->secure_failure_flags = *static_cast<const DWORD*>(info);
        break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        shared::release(s);  // WinHTTP's last notice for the request
        break;
    default:
        break;
    }
}

bool winhttp_steps::install_callback(HINTERNET session) {
    const DWORD notices = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES |
                          WINHTTP_CALLBACK_FLAG_SECURE_FAILURE;
    return ::WinHttpSetStatusCallback(session, &winhttp_steps::on_status, notices, 0) != WINHTTP_INVALID_STATUS_CALLBACK;
}

winhttp_steps::winhttp_steps(const std::atomic<bool>* cancel, std::optional<clock::time_point> deadline)
    : shared_(new shared), cancel_(cancel), deadline_(deadline) {}

winhttp_steps::~winhttp_steps() { shared::release(shared_); }

bool winhttp_steps::attach(HINTERNET request) {
    if (shared_->step_done == nullptr) return false;
    DWORD_PTR value = context();
    // Counted before the option is set, because from then on a closing notice can release it. The
    // undo below cannot reach zero, as this side still holds its own reference.
    shared_->references.fetch_add(1, std::memory_order_relaxed);
    const bool attached = ::WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &value, sizeof value);
    if (!attached) shared_->references.fetch_sub(1, std::memory_order_relaxed);
    return attached;
}

DWORD_PTR winhttp_steps::context() const { return reinterpret_cast<DWORD_PTR>(shared_); }

void winhttp_steps::begin() {
    ::ResetEvent(shared_->step_done);
    shared_->error = 0;
    shared_->bytes = 0;
}

step_outcome winhttp_steps::wait() {
    step_outcome outcome;
    while (true) {
        // Checked before the event, so a set flag wins even over a step that has already
        // completed.
        if (cancel_ != nullptr && cancel_->load()) {
            outcome.kind = step_outcome::cancelled;
            return outcome;
        }
        DWORD slice = cancel_ != nullptr ? cancel_poll_ms : INFINITE;
        if (deadline_) {
            // Rounded up, so 0.4 ms left waits 1 ms instead of counting as expired.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - clock::now()).count();
            if (left <= 0) {
                outcome.kind = step_outcome::timed_out;
                return outcome;
            }
            // With a cancel flag and 5000 ms left, the slice stays 20 ms and the loop comes round
            // again. The cap keeps a distant deadline from being truncated by the cast or turning
            // into INFINITE.
            slice = std::min<DWORD>(slice, static_cast<DWORD>(std::min<long long>(left, 0x7fffffff)));
        }
        if (::WaitForSingleObject(shared_->step_done, slice) == WAIT_OBJECT_0) break;
    }
    outcome.error = shared_->error;
    outcome.bytes = shared_->bytes;
    outcome.secure_failure_flags = shared_->secure_failure_flags;
    return outcome;
}

void winhttp_steps::close(HINTERNET request) { ::WinHttpCloseHandle(request); }

}  // namespace zuvo::http
