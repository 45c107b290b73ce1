#pragma once
// A headless backend for unit tests: windows are plain records that log every call, the event
// loop is a queue, and tests fire the events a window system would (moves, resizes, page loads,
// monitor layouts).
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/platform.h"
#if defined(_WIN32)
#include "framework/win32/win32_process.h"
#else
#include "framework/posix/posix_process.h"
#endif

namespace zuvo::fw::headless {

class headless_platform;

// This backend's host function: what its pages would call the host through. Nothing runs the
// scripts here; tests read them from `page_scripts` and make calls with `page_invokes`.
inline constexpr std::string_view headless_host_function =
    "function (command, args) { return headless.invoke(command, args); }";

// The recorded state and calls of one headless window.
class headless_window : public window, public web_view {
public:
    headless_window(headless_platform& owner, window_options options, window_host& host);

    // window
    const std::string& label() const override { return options_.label; }
    web_view& view() override { return *this; }
    result<void> show() override;
    result<void> hide() override;
    result<void> set_focus() override;
    result<void> set_focus_for_launch(const std::string& activation_token) override;
    result<void> minimize() override;
    result<void> unminimize() override;
    result<void> maximize() override;
    result<void> unmaximize() override;
    result<void> set_fullscreen(bool on) override;
    result<void> set_decorations(bool on) override;
    result<void> close() override;
    result<void> start_dragging() override;
    result<bool> is_minimized() const override;
    result<bool> is_maximized() const override;
    result<bool> is_fullscreen() const override;
    result<bool> is_decorated() const override;
    result<bool> is_visible() const override;
    result<physical_size> inner_size() const override;
    result<void> set_inner_size(physical_size size) override;
    result<physical_position> outer_position() const override;
    result<void> set_outer_position(physical_position position) override;
    result<double> scale_factor() const override;
    result<std::vector<monitor>> available_monitors() const override;

    // web_view
    result<void> navigate(const std::string& url) override;
    result<void> evaluate_script(const std::string& script) override;
    result<std::string> url() const override;

    // For tests: what a user or the window system does.
    void fire(const window_event& event);
    void finish_load(const std::string& url);          // page-load "started" then "finished"
    // The main frame's load of `url` fails for `kind`: the page the failed-load hook names is
    // navigated to, as a real backend does in place of the engine's error page; false when none.
    bool fail_load(const std::string& url, load_failure kind);
    // Asks the navigation hook as the engine would; an allowed main-frame navigation is shown.
    navigation_verdict page_navigates(const navigation_request& request);
    void page_opens_window(const navigation_request& request);  // asks the new-window hook, as window.open would
    void page_invokes(const std::string& command, const std::string& page_url,
                      std::function<void(result<nlohmann::json>)> reply);
    // Makes every call of the named operation fail from now on ("show", "set_focus", ...).
    void fail_operation(const std::string& operation) { failing_.push_back(operation); }

    const window_options& options() const { return options_; }
    std::vector<std::string> calls;        // operation names in call order
    std::vector<std::string> navigations;  // URLs the host asked to navigate to
    std::vector<std::string> scripts;      // scripts handed to the page
    // What every new document would run, in order: the init scripts, then each host script
    // called with `headless_host_function`.
    std::vector<std::string> page_scripts;
    std::string current_url;
    physical_size size;
    physical_position position;
    physical_size normal_size;
    physical_position normal_position;
    bool visible = true;
    bool focused = false;
    std::vector<std::string> activation_tokens;  // given to set_focus_for_launch, in order
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    bool decorated = true;

private:
    result<void> record(const std::string& operation);
    result<void> check(const std::string& operation) const;

    headless_platform& owner_;
    window_options options_;
    window_host& host_;
    std::vector<std::string> failing_;
};

class headless_os : public os_services {
public:
    explicit headless_os(std::filesystem::path root);
    ~headless_os() override;
    headless_os(const headless_os&) = delete;
    headless_os& operator=(const headless_os&) = delete;
    result<void> open_with_default_handler(const std::string& target) override;
    bool has_default_handler(const std::string& scheme) const override;
    result<std::filesystem::path> roaming_data_home() const override;
    result<std::filesystem::path> local_data_home() const override;
    std::filesystem::path temp_folder() const override;
    result<std::filesystem::path> current_executable() const override;
    result<void> register_url_scheme(const std::string& identifier, const std::string& scheme,
                                     const std::filesystem::path& program) override;
    result<void> launch_installer(const std::string& file, const std::string& parameters) override;

    std::filesystem::path root;
    // Unique to this backend unless a test shares one between two "copies".
    std::filesystem::path runtime;
    std::vector<std::string> opened;                        // targets handed to the default handler
    // Schemes with no default handler: opening their addresses fails, and nothing is recorded.
    std::vector<std::string> unhandled_schemes;
    std::vector<std::string> registered_schemes;
    std::vector<std::pair<std::string, std::string>> installers;  // file, parameters
    bool roaming_available = true;

private:
    // The folder this backend made for itself; removed with it even when a test pointed
    // `runtime` elsewhere.
    std::filesystem::path own_runtime_;
};

// The real lock and channel (in the backend's own runtime folder where they are files and
// sockets); an end of the process is recorded instead of done.
#if defined(_WIN32)
class headless_process : public win32::win32_process {
public:
    explicit headless_process(const headless_os&) {}
#else
class headless_process : public posix::posix_process {
public:
    explicit headless_process(const headless_os& os)
        : posix_process([&os]() -> result<std::filesystem::path> { return os.runtime; }) {}
#endif
    void end_process(int code) override { exits.push_back(code); }
    std::vector<int> exits;
};

class headless_platform : public platform {
public:
    explicit headless_platform(std::filesystem::path root = std::filesystem::temp_directory_path());

    result<void> create_event_loop() override { return {}; }
    // As a display would: a fatal error is "shown" on standard error, after its message there,
    // as "shown as <product name>: <message>".
    void show_fatal_errors(const std::string& product_name) override;
    void run_event_loop(std::function<void()> first_turn) override;
    void quit() override { quit_requested = true; }
    void on_session_end(std::function<void()> handler) override { end_session = std::move(handler); }
    void post(std::function<void()> task) override { posted_.push_back(std::move(task)); }
    bool on_ui_thread() const override { return true; }
    result<std::unique_ptr<window>> create_window(const window_options& options, const app_config& config,
                                                  window_host& host) override;
    os_services& os() override { return os_; }
    process_services& process() override { return process_; }
    bool keeps_background_tasks() const override { return true; }
    void keep_background_task(std::function<void()> task) override { background_tasks.push_back(std::move(task)); }

    // Runs posted tasks until none is left.
    void run_until_idle();
    headless_window* window_by_label(const std::string& label) const;

    std::vector<monitor> monitors{{{0, 0}, {1920, 1080}, 1.0}};
    double scale = 1.0;
    bool quit_requested = false;
    std::function<void()> end_session;  // what the desktop session ending would call
    std::string window_creation_error;  // when set, creating a window fails with it
    std::vector<headless_window*> created;
    std::vector<std::function<void()>> background_tasks;  // kept, not run
    headless_os os_;
    headless_process process_{os_};

private:
    std::deque<std::function<void()>> posted_;
};

}  // namespace zuvo::fw::headless
