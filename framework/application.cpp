/*
 * Runs the program's life around one shared core that owns the backend, windows, components,
 * commands and listeners. The builder creates the event loop, moves everything into the core and
 * initialises the components; the run step then starts the loop and calls the set-up hook inside
 * it. Page calls pass a name check, a grant check and a lookup before their handler runs. An exit
 * tells the components, releases them and stops the loop. Handles share ownership of the core, so
 * a component that keeps one forms a cycle, which the application's destructor breaks by emptying
 * the core.
 */
#include "framework/application.h"

#include <algorithm>

#include "framework/app_core.h"
#include "framework/command_name.h"
#include "framework/core_commands.h"

namespace zuvo::fw {

// ---- app_core ----

app_core::app_core(app_config config_, std::unique_ptr<platform> backend_, std::vector<std::string> arguments_)
    : config(std::move(config_)), backend(std::move(backend_)), arguments(std::move(arguments_)) {}

result<window*> app_core::create_window(window_options options) {
    // Labels are unique because lookups return the first match; a second window with the same
    // label could never be found.
    if (get_window(options.label)) return fail("a window with the label " + options.label + " already exists");
    for (const auto& c : components)
        for (auto& script : c->page_scripts()) options.host_scripts.push_back(std::move(script));
    // Script order is fixed here: the caller's own, then each component's in registration order,
    // then the framework's.
    for (auto& script : core_page_scripts(config)) options.host_scripts.push_back(std::move(script));
    auto created = backend->create_window(options, config, *this);
    // On failure nothing has been added to the window list and no component has been told.
    if (!created) return created.failure();
    window* made = created->get();
    // Stored before the components hear of it, so that they can already find the window by its
    // label. The raw pointer taken above stays valid because the list moves only the owning
    // pointers.
    windows_.push_back(std::move(*created));
    for (const auto& c : components) c->on_window_created(handle(), *made);
    return made;
}

window* app_core::get_window(std::string_view label) const {
    for (const auto& w : windows_)
        if (w->label() == label) return w.get();
    return nullptr;
}

void app_core::window_event(window& source, const fw::window_event& event) {
    // Components see the destroyed event while the window is still listed, so a lookup by label
    // still works for them.
    for (const auto& c : components) c->on_window_event(handle(), source, event);
    if (std::holds_alternative<window_events::destroyed>(event)) window_destroyed(source);
}

void app_core::window_destroyed(window& source) {
    auto found = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == &source; });
    // A window that ends during the final release is no longer listed, so its event stops here and
    // requests no exit.
    if (found == windows_.end()) return;
    // The backend is still inside the window's own signal: free the object on the next turn.
    std::shared_ptr<window> closing(std::move(*found));
    windows_.erase(found);
    // The empty task owns the window through its capture and frees it when the task itself is
    // dropped. A shared pointer is used because std::function needs a copyable callable.
    backend->post([closing] {});
    // The last window closed: exit with no explicit code; nothing vetoes it.
    if (windows_.empty()) request_exit(0, false);
}

void app_core::invoke(window& caller, const std::string& page_url, const std::string& command,
                      const nlohmann::json& args, std::function<void(result<nlohmann::json>)> reply) {
    // Checked before anything compares the name, so that only whole names are ever matched.
    if (!is_command_name(command)) {
        reply(fail(std::string(not_a_command_name)));
        return;
    }
    const command_call call{command, caller.label(), page_url};
    // With no grant check configured every command is refused. The check comes before the lookup,
    // so a page without the grant gets the same answer whether or not the command exists.
    if (!config.allows || !config.allows(call)) {
        reply(fail("Command " + command + " not allowed by ACL"));
        return;
    }
    auto handler = commands.find(command);
    if (handler == commands.end()) {
        reply(fail("Command " + command + " not found"));
        return;
    }
    // The handler runs to its end within this call, and its result, value or failure, goes
    // straight to the reply.
    reply(handler->second(handle(), caller, args));
}

listener_id app_core::listen(std::string name, std::function<void(const app_event&)> callback) {
    const listener_id id = next_listener_++;
    listeners_.push_back({id, std::move(name), std::move(callback)});
    return id;
}

void app_core::unlisten(listener_id id) {
    std::erase_if(listeners_, [&](const listener& l) { return l.id == id; });
}

void app_core::emit(const std::string& name, const std::string& payload) {
    const app_event event{name, payload};
    // Copy first: a listener may add or remove listeners.
    const auto current = listeners_;
    // The copy means that a listener removed during this emission is still called once more, and
    // one added during it first hears the next emission.
    for (const auto& l : current)
        if (l.name == name) l.callback(event);
}

void app_core::request_exit(int code, bool restart) {
    // The first request wins: later ones, including those caused by windows closing during the
    // exit, change neither the code nor the restart choice.
    if (exiting_.exchange(true)) return;
    outcome_.exit_code = code;
    outcome_.restart = restart;
    for (const auto& c : components) c->on_exit(handle());
    cleanup_before_exit();
    backend->quit();
}

void app_core::cleanup_before_exit() {
    // The lock is held while the components release, and it is not recursive, so release() must
    // not call the clean-up or its undo on the same thread.
    std::lock_guard lock(release_lock_);
    if (released_) return;
    released_ = true;
    for (const auto& c : components) c->release();
}

void app_core::undo_cleanup_before_exit() {
    std::lock_guard lock(release_lock_);
    // A normal end under way keeps what it released.
    if (!released_ || exiting_) return;
    released_ = false;
    for (const auto& c : components) c->resume(handle());
}

void app_core::release_everything() {
    // Windows first: their hooks, and events of their end, may still reach the components and
    // the backend. Each step moves the objects out before freeing them, as freeing may call back.
    auto windows = std::move(windows_);
    // The member list is already empty while the windows are destroyed, so code called back from
    // them finds no half-freed window.
    windows.clear();
    auto listeners = std::move(listeners_);
    listeners.clear();
    auto handlers = std::move(commands);
    handlers.clear();
    auto hook = std::move(setup);
    hook = nullptr;
    auto owned = std::move(components);
    owned.clear();
    // Last: the backend's queued tasks hold handles too.
    auto platform = std::move(backend);
    platform.reset();
}

run_outcome app_core::run() {
    // A session that ends ends the program as closing its windows would: state saved, code 0.
    backend->on_session_end([this] { request_exit(0, false); });
    // The hook runs inside the loop. If it fails, the exit flag is set directly: the loop ends
    // without an exit event, and later exit requests are ignored.
    backend->run_event_loop([this] {
        if (!setup) return;
        auto done = setup(handle());
        if (!done) {
            outcome_.setup_error = done.message();
            exiting_ = true;
            backend->quit();
        }
    });
    return outcome_;
}

// ---- app_handle ----

const app_config& app_handle::config() const { return core_->config; }
os_services& app_handle::os() const { return core_->backend->os(); }
process_services& app_handle::process() const { return core_->backend->process(); }
window* app_handle::get_window(std::string_view label) const { return core_->get_window(label); }
result<window*> app_handle::create_window(window_options options) const {
    return core_->create_window(std::move(options));
}
listener_id app_handle::listen(std::string name, std::function<void(const app_event&)> listener) const {
    return core_->listen(std::move(name), std::move(listener));
}
void app_handle::unlisten(listener_id id) const { core_->unlisten(id); }
void app_handle::emit(const std::string& name, const std::string& payload) const { core_->emit(name, payload); }
void app_handle::post_to_ui(std::function<void()> task) const { core_->backend->post(std::move(task)); }
void app_handle::spawn_task(std::function<void()> task) const {
    if (core_->backend->keeps_background_tasks())
        core_->backend->keep_background_task(std::move(task));
    else
        core_->pool.spawn(std::move(task));
}
void app_handle::request_exit(int code) const {
    // The task keeps its own reference to the core, as this handle may be gone before the task
    // runs.
    auto core = core_;
    core->backend->post([core, code] { core->request_exit(code, false); });
}
void app_handle::request_restart() const {
    auto core = core_;
    core->backend->post([core] { core->request_exit(0, true); });
}
void app_handle::cleanup_before_exit() const { core_->cleanup_before_exit(); }
void app_handle::undo_cleanup_before_exit() const { core_->undo_cleanup_before_exit(); }
const std::vector<std::string>& app_handle::arguments() const { return core_->arguments; }
component* app_handle::find_component(std::string_view name) const {
    for (const auto& c : core_->components)
        if (c->name() == name) return c.get();
    return nullptr;
}

// ---- builder ----

app_builder& app_builder::add_component(std::unique_ptr<component> added) {
    components_.push_back(std::move(added));
    return *this;
}

app_builder& app_builder::setup(setup_hook hook) {
    setup_ = std::move(hook);
    return *this;
}

result<application> app_builder::build(app_config config, std::unique_ptr<platform> backend,
                                       std::vector<std::string> arguments) {
    // The loop must exist before any component is initialised, and the backend is used here before
    // it is moved into the core.
    auto loop = backend->create_event_loop();
    if (!loop) return loop.failure();
    backend->show_fatal_errors(config.product_name);
    auto core = std::make_shared<app_core>(std::move(config), std::move(backend), std::move(arguments));
    core->setup = std::move(setup_);
    register_core_commands(core->commands);
    core->components = std::move(components_);
    for (const auto& c : core->components) {
        const std::string name(c->name());
        auto section = core->config.sections.find(name);
        // The section pointer refers into the core's own configuration, not into a copy.
        auto initialized = c->initialize(core->handle(), section == core->config.sections.end() ? nullptr : &section->second);
        if (!initialized) return fail("failed to initialize plugin `" + name + "`: " + initialized.message());
        // Commands are asked for only after initialisation succeeded. emplace keeps an existing
        // entry, so a component cannot replace a framework command or one registered earlier.
        for (auto& command : c->commands())
            core->commands.emplace(command_full_name(name, command.name), std::move(command.handler));
    }
    return application(std::move(core));
}

run_outcome application::run() { return core_->run(); }

application::~application() {
    // A moved-from application has no core and nothing to release.
    if (!core_) return;
    core_->cleanup_before_exit();
    core_->release_everything();
}

}  // namespace zuvo::fw
