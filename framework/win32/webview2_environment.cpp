/*
 * Checks what the web engine needs on this computer, then creates its environment once and hands
 * it to whoever asks. prepare() has to succeed first, as it supplies the loader and the data
 * folder that environment() uses. Callers that ask during the creation wait in a queue, which
 * created() empties with either the environment or the error.
 */
#include "framework/win32/webview2_environment.h"

#include <system_error>

#include "framework/win32/com_callback.h"
#include "framework/win32/com_object.h"
#include "framework/win32/wide_text.h"
#include "framework/win32/win32_os.h"

namespace zuvo::fw::win32 {

namespace {

// A copy the caller frees with CoTaskMemFree, as the interface's getters promise.
HRESULT task_memory_copy(const std::wstring& text, LPWSTR* out) {
    if (!out) return E_POINTER;
    // The terminator is counted too: a two-letter language takes three wchar_t, 6 bytes on
    // Windows.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    std::copy(text.c_str(), text.c_str() + text.size() + 1, *out);
    return S_OK;
}

// Holds each option as a value of its own. A null string given to a setter is stored as empty, and
// every string getter hands out a fresh copy, so the caller's CoTaskMemFree never touches the
// members.
class environment_options final : public com_object<ICoreWebView2EnvironmentOptions> {
public:
    environment_options() : com_object({&IID_ICoreWebView2EnvironmentOptions}) {}

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return task_memory_copy(arguments_, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        arguments_ = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return task_memory_copy(language_, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
        language_ = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return task_memory_copy(target_, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        target_ = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
        if (!value) return E_POINTER;
        *value = single_sign_on_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL value) override {
        single_sign_on_ = value;
        return S_OK;
    }

private:
    std::wstring arguments_;
    std::wstring language_;
    std::wstring target_ = target_browser_version;
    BOOL single_sign_on_ = FALSE;
};

}  // namespace

com_ptr<ICoreWebView2EnvironmentOptions> make_environment_options() {
    return com_ptr<ICoreWebView2EnvironmentOptions>::adopt(new environment_options());
}

// The shared cell holds this object's address. A completion keeps just a weak reference to it, and
// the destructor writes null into it, so a late completion finds either no cell or a null one.
webview2_engine::webview2_engine() : self_(std::make_shared<webview2_engine*>(this)) {}

webview2_engine::~webview2_engine() { *self_ = nullptr; }

// May be called again: a loader once loaded is kept, while the runtime and the data folder are
// checked each time. The order decides which message the user sees when several things are
// missing.
result<void> webview2_engine::prepare(const app_config& config) {
    product_name_ = config.product_name;
    if (!loader_) {
        auto program = win32_os().current_executable();
        if (!program) return fail(program.message());
        auto loaded = load_webview2_loader(program->parent_path(), product_name_);
        if (!loaded) return loaded.failure();
        loader_ = *loaded;
    }
    if (auto version = installed_runtime_version(*loader_, product_name_); !version) return version.failure();
    // The profile lives in the user's own data folder: beside the program (the engine's default)
    // is under Program Files for a machine-wide installation, and not the user's to write.
    if (!config.web_data_folder) return fail("no folder for the web view's data: " + config.web_data_folder.message());
    std::error_code failed;
    std::filesystem::create_directories(*config.web_data_folder, failed);
    if (failed)
        return fail("cannot create the data folder " + narrow(config.web_data_folder->wstring()) + ": " +
                    failed.message());
    user_data_folder_ = config.web_data_folder->wstring();
    return {};
}

result<void> webview2_engine::environment(environment_ready ready) {
    if (environment_) {
        ready(environment_);
        return {};
    }
    if (!loader_) return fail("the web engine was not prepared");
    waiting_.push_back(std::move(ready));
    // The first caller starts the creation; those who come before it completes only join the queue
    // and share its outcome.
    if (creating_) return {};
    std::weak_ptr<webview2_engine*> engine = self_;
    auto completed = make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [engine](HRESULT code, ICoreWebView2Environment* made) {
            auto held = engine.lock();
            if (held && *held) (*held)->created(code, made);
            return S_OK;
        });
    auto options = make_environment_options();
    const HRESULT started =
        loader_->create_environment(nullptr, user_data_folder_.c_str(), options.get(), completed.get());
    // The caller learns of this failure from the return value alone: its `ready` is dropped from
    // the queue and not called.
    if (FAILED(started)) {
        waiting_.clear();
        return fail(engine_failure_text("cannot start the web engine", started, product_name_));
    }
    creating_ = true;
    return {};
}

void webview2_engine::created(HRESULT code, ICoreWebView2Environment* made) {
    creating_ = false;
    // The queue is moved out and creating_ cleared before any callback runs, so a callback may
    // call environment() again without changing the list being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    // The error may come here with a call that had succeeded, and a success without an object
    // is no success.
    if (FAILED(code) || !made) {
        // A success without an object is reported as E_POINTER, which reads "HRESULT 0x80004003".
        const std::string reason =
            engine_failure_text("cannot start the web engine", FAILED(code) ? code : E_POINTER, product_name_);
        for (auto& ready : waiting) ready(fail(reason));
        return;
    }
    // The pointer is only lent for the length of the callback, so a reference of our own is taken
    // to keep it.
    environment_ = com_ptr<ICoreWebView2Environment>::share(made);
    for (auto& ready : waiting) ready(environment_);
}

// Drops this object's reference only. A creation under way is not stopped, and its result is still
// stored.
void webview2_engine::forget() { environment_.reset(); }

}  // namespace zuvo::fw::win32
