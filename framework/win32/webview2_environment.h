#pragma once
// The engine's environment (its browser process), made once for all windows of the program,
// with the program's own options object and a per-user data folder.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app_config.h"
#include "framework/win32/com_ptr.h"
#include "framework/win32/webview2_loader.h"
#include "framework/win32/webview2_sdk.h"
#include "support/result.h"

namespace zuvo::fw::win32 {

// The options the environment is made with: the engine's defaults, as a plain COM object (the
// SDK's own options class needs WRL, which mingw-w64 has none of).
com_ptr<ICoreWebView2EnvironmentOptions> make_environment_options();

// The version of the engine this program was built against, the options' default target.
inline constexpr wchar_t target_browser_version[] = L"144.0.3719.77";

class webview2_engine {
public:
    using environment_ready = std::function<void(result<com_ptr<ICoreWebView2Environment>>)>;

    webview2_engine();
    ~webview2_engine();
    webview2_engine(const webview2_engine&) = delete;
    webview2_engine& operator=(const webview2_engine&) = delete;

    // What can be known before any window: the loader beside the program, an installed runtime,
    // the data folder. Each failure is the message the user is shown.
    result<void> prepare(const app_config& config);
    // Calls `ready` with the environment: at once when it exists, otherwise from the creation's
    // completion (from the message loop, on the UI thread). A creation that cannot even start
    // is returned instead.
    result<void> environment(environment_ready ready);
    // The browser process is gone: the next environment() makes a new one.
    void forget();

private:
    void created(HRESULT code, ICoreWebView2Environment* made);

    std::string product_name_;
    std::optional<webview2_loader> loader_;
    std::wstring user_data_folder_;
    com_ptr<ICoreWebView2Environment> environment_;
    std::vector<environment_ready> waiting_;
    bool creating_ = false;
    // Completions that come after the engine is gone find this reset.
    std::shared_ptr<webview2_engine*> self_;
};

}  // namespace zuvo::fw::win32
