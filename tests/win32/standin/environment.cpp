// The loader's exports and the environment: the runtime "found" unless a test said otherwise,
// environment and controller made asynchronously, their completions posted to the queue.
#include <cwchar>
#include <sstream>

#include "tests/win32/standin/control_server.h"
#include "tests/win32/standin/event_args.h"
#include "tests/win32/standin/webview.h"

namespace standin {

// {9e3c1f52-6a7d-4b08-8c2e-31f5d0a4b7e6}
const IID IID_standin_response = {0x9e3c1f52, 0x6a7d, 0x4b08, {0x8c, 0x2e, 0x31, 0xf5, 0xd0, 0xa4, 0xb7, 0xe6}};

namespace {

// Returned from the loader exports themselves, before a handler is kept or an environment made, so
// a caller meets a missing runtime as a failed call and not as a failed completion.
constexpr HRESULT no_runtime = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

class environment final : public com_object<stubs::ICoreWebView2Environment_stub> {
public:
    environment() : com_object({&IID_ICoreWebView2Environment}) {}

    // Bad use (wrong thread, null handler, a parent that is no window) fails the call itself. A
    // failure set by a test is different: the call returns S_OK and the code reaches the handler
    // later, with a null controller.
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        if (HRESULT thread = the_engine().check_thread(); FAILED(thread)) return thread;
        if (!handler) return E_POINTER;
        // HWND_MESSAGE is a constant for message-only parents and not a window handle, so it has
        // to be let through before IsWindow is asked.
        if (parent != HWND_MESSAGE && !IsWindow(parent)) return E_INVALIDARG;
        auto completion = com_ptr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
        if (auto failure = the_engine().controller_failure) {
            the_engine().queue.post([completion, code = *failure] { completion->Invoke(code, nullptr); });
            return S_OK;
        }
        // One record is shared by the view, its controller and the engine's `latest`, which from
        // here on means the newest view. The failure path above returns earlier and so leaves
        // `latest` and the count as they were.
        auto record = std::make_shared<view_record>();
        record->parent = parent;
        the_engine().latest = record;
        ++the_engine().controllers;
        auto view = make_object<webview>(record);
        auto made = make_object<controller>(record, view);
        // The closure's reference keeps the controller alive until the handler has run; a handler
        // that wants it for longer takes its own.
        the_engine().queue.post([completion, made] { completion->Invoke(S_OK, made.get()); });
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                        ICoreWebView2WebResourceResponse** out) override {
        if (HRESULT thread = the_engine().check_thread(); FAILED(thread)) return thread;
        if (!out) return E_POINTER;
        *out = new web_resource_response(com_ptr<IStream>::share(content), status, utf8(reason), utf8(headers));
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* out) override { return copy_out(browser_version, out); }
};

// The apartment of the calling thread: the engine needs a single-threaded one.
HRESULT check_apartment() {
    APTTYPE type;
    // Asked for because the call needs both pointers; the decision rests on `type` alone.
    APTTYPEQUALIFIER qualifier;
    const HRESULT found = CoGetApartmentType(&type, &qualifier);
    if (FAILED(found)) return CO_E_NOTINITIALIZED;
    // The main STA is single-threaded too, so both values pass. A multithreaded or neutral
    // apartment gets the code CoInitializeEx uses for a clash of modes.
    if (type != APTTYPE_STA && type != APTTYPE_MAINSTA) return RPC_E_CHANGED_MODE;
    return S_OK;
}

// "131.0.2903.70" as numbers; empty when it is not a version.
std::vector<long> parse_version(const wchar_t* text) {
    std::vector<long> parts;
    if (!text || !*text) return parts;
    const wchar_t* at = text;
    for (;;) {
        // Tested before wcstol, which would accept leading blanks and a sign. It also refuses an
        // empty part: after the dot of "1." or "1..2" there is no digit, and the whole text counts
        // as no version.
        if (*at < L'0' || *at > L'9') return {};
        wchar_t* end = nullptr;
        parts.push_back(std::wcstol(at, &end, 10));
        if (*end == L'\0') return parts;
        if (*end != L'.') return {};
        at = end + 1;
    }
}

}  // namespace

}  // namespace standin

using namespace standin;

// The two strings and the options are not looked at. The queue is attached before the thread is
// tested, and the missing runtime is reported only after both.
STDAPI CreateCoreWebView2EnvironmentWithOptions(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    if (!handler) return E_POINTER;
    if (HRESULT apartment = check_apartment(); FAILED(apartment)) return apartment;
    auto& engine = the_engine();
    engine.queue.attach_to_this_thread();
    start_control_server_once();
    if (!engine.queue.on_ui_thread()) return RPC_E_WRONG_THREAD;
    if (!engine.runtime_installed) return no_runtime;
    auto completion = com_ptr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
    if (auto failure = engine.environment_failure) {
        // `in_handler` picks where the failure shows: false fails this call at once, true returns
        // S_OK and gives the code to the handler with a null environment. Neither adds to the
        // count of environments.
        const auto [code, in_handler] = *failure;
        if (!in_handler) return code;
        engine.queue.post([completion, code] { completion->Invoke(code, nullptr); });
        return S_OK;
    }
    ++engine.environments;
    auto made = make_object<environment>();
    engine.queue.post([completion, made] { completion->Invoke(S_OK, made.get()); });
    return S_OK;
}

STDAPI CreateCoreWebView2Environment(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    return CreateCoreWebView2EnvironmentWithOptions(nullptr, nullptr, nullptr, handler);
}

// Needs no apartment and no UI thread, unlike creating an environment. The result is nulled first,
// so a caller that gets `no_runtime` holds a null pointer and not a stale one.
STDAPI GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
    if (!version) return E_POINTER;
    *version = nullptr;
    start_control_server_once();
    if (!the_engine().runtime_installed) return no_runtime;
    return copy_out(browser_version, version);
}

STDAPI GetAvailableCoreWebView2BrowserVersionStringWithOptions(PCWSTR folder, ICoreWebView2EnvironmentOptions*,
                                                              LPWSTR* version) {
    return GetAvailableCoreWebView2BrowserVersionString(folder, version);
}

STDAPI CompareBrowserVersions(PCWSTR first, PCWSTR second, int* result) {
    if (!result) return E_POINTER;
    const auto a = parse_version(first);
    const auto b = parse_version(second);
    if (a.empty() || b.empty()) return E_INVALIDARG;
    *result = 0;
    // Stops at the first part that differs. Parts are compared as numbers and a missing one counts
    // as 0: "1.10" is above "1.9", and "1.2" equals "1.2.0".
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) && *result == 0; ++i) {
        const long x = i < a.size() ? a[i] : 0;
        const long y = i < b.size() ? b[i] : 0;
        *result = x < y ? -1 : x > y ? 1 : 0;
    }
    return S_OK;
}
