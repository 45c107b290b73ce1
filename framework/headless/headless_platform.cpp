#include "framework/headless/headless_platform.h"

#include <stdlib.h>

#include <random>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>

#include "framework/fail_fast.h"
#include "framework/host_script.h"

namespace zuvo::fw::headless {

// ---- headless_window ----

headless_window::headless_window(headless_platform& owner, window_options options, window_host& host)
    : owner_(owner), options_(std::move(options)), host_(host) {
    const double scale = owner.scale;
    size = {static_cast<std::uint32_t>(options_.inner_size.width * scale),
            static_cast<std::uint32_t>(options_.inner_size.height * scale)};
    position = {100, 100};
    current_url = options_.url;
    focused = true;
    page_scripts = options_.init_scripts;
    for (const auto& script : options_.host_scripts)
        page_scripts.push_back(call_with_host_function(script, headless_host_function));
}

result<void> headless_window::check(const std::string& operation) const {
    if (std::find(failing_.begin(), failing_.end(), operation) != failing_.end())
        return fail(operation + " failed");
    return {};
}

result<void> headless_window::record(const std::string& operation) {
    calls.push_back(operation);
    return check(operation);
}

result<void> headless_window::show() {
    if (auto r = record("show"); !r) return r;
    visible = true;
    return {};
}
result<void> headless_window::hide() {
    if (auto r = record("hide"); !r) return r;
    visible = false;
    return {};
}
result<void> headless_window::set_focus() {
    if (auto r = record("set_focus"); !r) return r;
    focused = true;
    return {};
}
result<void> headless_window::set_focus_for_launch(const std::string& activation_token) {
    if (auto r = record("set_focus_for_launch"); !r) return r;
    focused = true;
    activation_tokens.push_back(activation_token);
    return {};
}
result<void> headless_window::minimize() {
    if (auto r = record("minimize"); !r) return r;
    minimized = true;
    return {};
}
result<void> headless_window::unminimize() {
    if (auto r = record("unminimize"); !r) return r;
    minimized = false;
    return {};
}
result<void> headless_window::maximize() {
    if (auto r = record("maximize"); !r) return r;
    if (maximized) return {};
    normal_size = size;
    normal_position = position;
    maximized = true;
    // Like a window manager: the window moves to its monitor's corner and fills the monitor.
    const monitor& screen = owner_.monitors.front();
    position = screen.position;
    fire(window_events::moved{position});
    size = screen.size;
    fire(window_events::resized{size});
    return {};
}
result<void> headless_window::unmaximize() {
    if (auto r = record("unmaximize"); !r) return r;
    if (!maximized) return {};
    maximized = false;
    position = normal_position;
    fire(window_events::moved{position});
    size = normal_size;
    fire(window_events::resized{size});
    return {};
}
result<void> headless_window::set_fullscreen(bool on) {
    if (auto r = record(on ? "set_fullscreen(true)" : "set_fullscreen(false)"); !r) return r;
    fullscreen = on;
    return {};
}
result<void> headless_window::set_decorations(bool on) {
    if (auto r = record(on ? "set_decorations(true)" : "set_decorations(false)"); !r) return r;
    decorated = on;
    return {};
}
result<void> headless_window::close() {
    if (auto r = record("close"); !r) return r;
    fire(window_events::close_requested{});
    std::erase(owner_.created, this);
    host_.window_event(*this, window_events::destroyed{});
    return {};
}
result<void> headless_window::start_dragging() { return record("start_dragging"); }

result<bool> headless_window::is_minimized() const {
    if (auto r = check("is_minimized"); !r) return r.failure();
    return minimized;
}
result<bool> headless_window::is_maximized() const {
    if (auto r = check("is_maximized"); !r) return r.failure();
    return maximized;
}
result<bool> headless_window::is_fullscreen() const {
    if (auto r = check("is_fullscreen"); !r) return r.failure();
    return fullscreen;
}
result<bool> headless_window::is_decorated() const {
    if (auto r = check("is_decorated"); !r) return r.failure();
    return decorated;
}
result<bool> headless_window::is_visible() const {
    if (auto r = check("is_visible"); !r) return r.failure();
    return visible;
}
result<physical_size> headless_window::inner_size() const {
    if (auto r = check("inner_size"); !r) return r.failure();
    return size;
}
result<void> headless_window::set_inner_size(physical_size new_size) {
    if (auto r = record("set_inner_size"); !r) return r;
    size = new_size;
    fire(window_events::resized{size});
    return {};
}
result<physical_position> headless_window::outer_position() const {
    if (auto r = check("outer_position"); !r) return r.failure();
    return position;
}
result<void> headless_window::set_outer_position(physical_position new_position) {
    if (auto r = record("set_outer_position"); !r) return r;
    position = new_position;
    fire(window_events::moved{position});
    return {};
}
result<double> headless_window::scale_factor() const { return owner_.scale; }
result<std::vector<monitor>> headless_window::available_monitors() const {
    if (auto r = check("available_monitors"); !r) return r.failure();
    return owner_.monitors;
}

result<void> headless_window::navigate(const std::string& url) {
    if (auto r = record("navigate"); !r) return r;
    navigations.push_back(url);
    (void)page_navigates({url, navigation_frame::main, false});
    return {};
}
result<void> headless_window::evaluate_script(const std::string& script) {
    if (auto r = record("evaluate_script"); !r) return r;
    scripts.push_back(script);
    return {};
}
result<std::string> headless_window::url() const { return current_url; }

void headless_window::fire(const window_event& event) { host_.window_event(*this, event); }

void headless_window::finish_load(const std::string& url) {
    current_url = url;
    if (!options_.on_page_load) return;
    options_.on_page_load(*this, url, page_load_event::started);
    options_.on_page_load(*this, url, page_load_event::finished);
}

bool headless_window::fail_load(const std::string& url, load_failure kind) {
    if (!options_.on_load_failed) return false;
    auto page = options_.on_load_failed(url, kind);
    if (!page) return false;
    (void)navigate(*page);
    return true;
}

navigation_verdict headless_window::page_navigates(const navigation_request& request) {
    const navigation_verdict verdict = options_.on_navigation ? options_.on_navigation(request) : navigation_verdict::allow;
    if (request.frame == navigation_frame::main && verdict == navigation_verdict::allow) current_url = request.url;
    return verdict;
}

void headless_window::page_opens_window(const navigation_request& request) {
    if (options_.on_new_window) options_.on_new_window(request, window_features{});
}

void headless_window::page_invokes(const std::string& command, const std::string& page_url,
                                   std::function<void(result<nlohmann::json>)> reply) {
    host_.invoke(*this, page_url, command, nlohmann::json::object(), std::move(reply));
}

// ---- headless_os ----

headless_os::headless_os(std::filesystem::path root_) : root(std::move(root_)) {
    // Tests run in parallel processes: each backend gets a lock and channel folder of its own.
#if defined(_WIN32)
    std::random_device random;
    for (int draw = 0; draw < 100 && runtime.empty(); ++draw) {
        const auto folder = std::filesystem::temp_directory_path() / ("zuvo-run-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(folder, ec)) runtime = own_runtime_ = folder;
    }
#else
    std::string folder = (std::filesystem::temp_directory_path() / "zuvo-run-XXXXXX").string();
    if (::mkdtemp(folder.data())) runtime = own_runtime_ = folder;
#endif
}

headless_os::~headless_os() {
    if (own_runtime_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(own_runtime_, ignored);
}

result<void> headless_os::open_with_default_handler(const std::string& target) {
    const std::string scheme = target.substr(0, target.find(':'));
    if (!has_default_handler(scheme)) return fail("no default handler for " + scheme);
    opened.push_back(target);
    return {};
}
bool headless_os::has_default_handler(const std::string& scheme) const {
    return std::find(unhandled_schemes.begin(), unhandled_schemes.end(), scheme) == unhandled_schemes.end();
}
result<std::filesystem::path> headless_os::roaming_data_home() const {
    if (!roaming_available) return fail("the roaming data folder cannot be named");
    return root / "config";
}
result<std::filesystem::path> headless_os::local_data_home() const { return root / "data"; }
std::filesystem::path headless_os::temp_folder() const { return root / "tmp"; }
result<std::filesystem::path> headless_os::current_executable() const { return root / "bin" / "zuvo-desktop"; }
result<void> headless_os::register_url_scheme(const std::string&, const std::string& scheme,
                                              const std::filesystem::path&) {
    registered_schemes.push_back(scheme);
    return {};
}
result<void> headless_os::launch_installer(const std::string& file, const std::string& parameters) {
    installers.emplace_back(file, parameters);
    return {};
}

// ---- headless_platform ----

headless_platform::headless_platform(std::filesystem::path root) : os_(std::move(root)) {}

void headless_platform::run_event_loop(std::function<void()> first_turn) {
    first_turn();
    run_until_idle();
}

void headless_platform::run_until_idle() {
    while (!posted_.empty() && !quit_requested) {
        auto task = std::move(posted_.front());
        posted_.pop_front();
        task();
    }
}

result<std::unique_ptr<window>> headless_platform::create_window(const window_options& options, const app_config&,
                                                                 window_host& host) {
    if (!window_creation_error.empty()) return fail(window_creation_error);
    auto made = std::make_unique<headless_window>(*this, options, host);
    created.push_back(made.get());
    return std::unique_ptr<window>(std::move(made));
}

namespace {

std::string& fatal_title() {
    static std::string title;
    return title;
}

void write_fatal_notice(std::string_view message) {
    const std::string shown = "shown as " + fatal_title() + ": " + std::string(message) + "\n";
#if defined(_WIN32)
    [[maybe_unused]] const int written = ::_write(2, shown.data(), static_cast<unsigned>(shown.size()));
#else
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, shown.data(), shown.size());
#endif
}

}  // namespace

void headless_platform::show_fatal_errors(const std::string& product_name) {
    fatal_title() = product_name;
    show_fatal_errors_with(write_fatal_notice);
}

headless_window* headless_platform::window_by_label(const std::string& label) const {
    for (auto* w : created)
        if (w->label() == label) return w;
    return nullptr;
}

}  // namespace zuvo::fw::headless
