#pragma once
// WinHTTP's asynchronous calls, one at a time, each waited for against a deadline and a cancel
// flag. WinHTTP reports completions from its own threads, to a state that must live until it
// reports the request handle closed.
#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <chrono>
#include <optional>

namespace zuvo::http {

struct step_outcome {
    enum kind_t { completed, timed_out, cancelled };
    kind_t kind = completed;
    DWORD error = 0;  // WinHTTP's error when the call failed; 0 when it succeeded
    DWORD bytes = 0;  // what the call made available or read
    DWORD secure_failure_flags = 0;  // WinHTTP's account of a failed TLS handshake

    bool ok() const { return kind == completed && error == 0; }
};

class winhttp_steps {
public:
    using clock = std::chrono::steady_clock;

    // Routes the completions of every request of `session` to the steps attached to it.
    static bool install_callback(HINTERNET session);

    winhttp_steps(const std::atomic<bool>* cancel, std::optional<clock::time_point> deadline);
    winhttp_steps(const winhttp_steps&) = delete;
    winhttp_steps& operator=(const winhttp_steps&) = delete;
    ~winhttp_steps();

    // Makes these steps the receiver of the request's completions.
    bool attach(HINTERNET request);
    // The value to pass as a call's context argument.
    DWORD_PTR context() const;

    // Starts one asynchronous call (`start` returns what the WinHTTP function returned) and waits
    // until it completes, the deadline passes or the cancel flag is set.
    template <class Start>
    step_outcome run(Start&& start) {
        begin();
        if (!start()) return step_outcome{step_outcome::completed, ::GetLastError(), 0, 0};
        return wait();
    }

    // Closes the request, which ends a call still running. The shared state stays WinHTTP's until
    // it reports the request closed: Wine reports that only once a running call has ended on its
    // own, so nothing here waits for it.
    void close(HINTERNET request);

private:
    struct shared;
    static void CALLBACK on_status(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) noexcept;
    void begin();
    step_outcome wait();

    shared* shared_;
    const std::atomic<bool>* cancel_;
    std::optional<clock::time_point> deadline_;
};

}  // namespace zuvo::http
