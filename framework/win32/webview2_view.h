#pragma once
// The web view of a Windows window: one ICoreWebView2 behind fw::web_view. The window makes the
// environment and the controller and hands them over with attach(); everything on the web view
// (settings, user agent, page scripts, the local asset host, the navigation and new-window hooks,
// the command channel, crashed pages, script dialogs, downloads and permissions) is set up here.
// Everything runs on the UI thread, whose message loop delivers the engine's events.
#include <functional>
#include <memory>
#include <string>

#include "framework/app_config.h"
#include "framework/platform.h"
#include "framework/web_view.h"
#include "framework/window.h"
#include "framework/win32/com_ptr.h"
#include "framework/win32/webview2_sdk.h"
#include "support/result.h"

namespace zuvo::fw::win32 {

class webview2_view final : public web_view {
public:
    // `owner` is the window the view belongs to (passed back to on_page_load and the host);
    // `engine_lost` is called when the browser process is gone: the window then makes a new
    // environment and controller and calls attach() again.
    webview2_view(const window_options& options, const app_config& config, window& owner, window_host& host,
                  std::function<void()> engine_lost);
    ~webview2_view() override;
    webview2_view(const webview2_view&) = delete;
    webview2_view& operator=(const webview2_view&) = delete;

    // Once the controller exists: settings, user agent, handlers, filters, document scripts
    // (waiting for their completions), then the first navigation to options.url (or the last
    // navigate() asked before). A failure here is a set-up failure.
    result<void> attach(com_ptr<ICoreWebView2Environment> environment, com_ptr<ICoreWebView2Controller> controller);
    // Before the window closes the controller: removes the handlers.
    void detach();

    // web_view: queued until attached, then carried out.
    result<void> navigate(const std::string& url) override;
    result<void> evaluate_script(const std::string& script) override;
    result<std::string> url() const override;

private:
    struct state;
    std::unique_ptr<state> state_;
};

}  // namespace zuvo::fw::win32
