#include "support/http/winhttp_steps_windows.h"

#include <algorithm>

namespace zuvo::http {

struct winhttp_steps::shared {
    HANDLE step_done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE closed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Written by WinHTTP's thread before it signals step_done, read here after the wait.
    DWORD error = 0;
    DWORD bytes = 0;
    DWORD secure_failure_flags = 0;

    ~shared() {
        if (step_done != nullptr) ::CloseHandle(step_done);
        if (closed != nullptr) ::CloseHandle(closed);
    }
};

namespace {

// How often a wait without other news looks at the cancel flag.
constexpr DWORD cancel_poll_ms = 20;
// WinHTTP reports a closed request at once; should it never do so, the shared state is left to
// it rather than freed under its feet.
constexpr DWORD close_patience_ms = 60000;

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
        if (s->error == 0) s->error = ERROR_WINHTTP_INTERNAL_ERROR;
        ::SetEvent(s->step_done);
        break;
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
        s->secure_failure_flags = *static_cast<const DWORD*>(info);
        break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        ::SetEvent(s->closed);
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

winhttp_steps::~winhttp_steps() { delete shared_; }

bool winhttp_steps::attach(HINTERNET request) {
    if (shared_->step_done == nullptr || shared_->closed == nullptr) return false;
    DWORD_PTR value = context();
    attached_ = ::WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &value, sizeof value);
    return attached_;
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
        if (cancel_ != nullptr && cancel_->load()) {
            outcome.kind = step_outcome::cancelled;
            return outcome;
        }
        DWORD slice = cancel_ != nullptr ? cancel_poll_ms : INFINITE;
        if (deadline_) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - clock::now()).count();
            if (left <= 0) {
                outcome.kind = step_outcome::timed_out;
                return outcome;
            }
            slice = std::min<DWORD>(slice, static_cast<DWORD>(std::min<long long>(left, 0x7fffffff)));
        }
        if (::WaitForSingleObject(shared_->step_done, slice) == WAIT_OBJECT_0) break;
    }
    outcome.error = shared_->error;
    outcome.bytes = shared_->bytes;
    outcome.secure_failure_flags = shared_->secure_failure_flags;
    return outcome;
}

void winhttp_steps::close(HINTERNET request) {
    if (!attached_) {
        ::WinHttpCloseHandle(request);  // no notice of it comes here
        return;
    }
    if (::WinHttpCloseHandle(request) && ::WaitForSingleObject(shared_->closed, close_patience_ms) != WAIT_OBJECT_0) {
        shared_ = nullptr;  // still WinHTTP's: not freed
    }
}

}  // namespace zuvo::http
