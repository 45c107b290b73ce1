// The application object on the headless backend: component order, failures, events, the
// command channel's grant check, and the end of the run loop.
#include <gtest/gtest.h>

#include "framework/application.h"
#include "framework/command_name.h"
#include "framework/core_commands.h"
#include "framework/headless/headless_platform.h"

namespace zuvo::fw {
namespace {

// Writes each call it gets into a log shared by reference with the other components, which makes
// the order across components visible as one list. The log must outlive the component; in these
// tests the fixture that owns it is declared before the application, so it is destroyed after it.
struct recording_component : component {
    recording_component(std::string name, std::vector<std::string>& log, bool fail_init = false)
        : name_(std::move(name)), log_(log), fail_init_(fail_init) {}
    std::string_view name() const override { return name_; }
    result<void> initialize(app_handle, const nlohmann::json* section) override {
        // Written before the failure below, so a failed start is logged too. The section is null
        // when the configuration has none under this component's name, and then the entry is only
        // "init first"; otherwise its JSON follows, as in "init second {"key":1}".
        log_.push_back("init " + name_ + (section ? " " + section->dump() : ""));
        if (fail_init_) return fail("bad section");
        return {};
    }
    std::vector<command_definition> commands() override {
        // The handler captures this, so it may only be called while the component is alive. A page
        // reaches it under the component's name, for example "plugin:first|ping".
        return {{"ping", [this](app_handle, window&, const nlohmann::json&) -> result<nlohmann::json> {
                     log_.push_back("ping " + name_);
                     return nlohmann::json("pong");
                 }}};
    }
    // Logs the window's label and not the component's name, so one new window leaves two equal
    // "created main" entries when two components are registered.
    void on_window_created(app_handle, window& w) override { log_.push_back("created " + w.label()); }
    void on_exit(app_handle) override { log_.push_back("exit " + name_); }
    void release() override { log_.push_back("release " + name_); }

    std::string name_;
    std::vector<std::string>& log_;
    bool fail_init_;
};

struct scripted_component : component {
    std::string_view name() const override { return "scripted"; }
    result<void> initialize(app_handle, const nlohmann::json*) override { return {}; }
    // The script is a bare function expression that takes the host function as its argument; it
    // does nothing until the caller wraps it in parentheses and calls it.
    std::vector<std::string> page_scripts() const override { return {"function (invoke) { invoke(\"a\", {}); }"}; }
};

// Builds an application from two recording components and keeps a way to drive its backend. The
// backend pointer does not own anything: use it only while the application returned by build is
// alive.
struct app_fixture {
    std::vector<std::string> log;
    headless::headless_platform* backend = nullptr;

    result<application> build(app_config config, bool second_fails = false, setup_hook setup = {}) {
        auto platform = std::make_unique<headless::headless_platform>();
        // Read before the platform is moved into the builder below, since a moved-from unique_ptr
        // is null.
        backend = platform.get();
        app_builder builder;
        // The expected logs depend on this order: "first" is registered before "second", and only
        // "second" can be told to fail.
        builder.add_component(std::make_unique<recording_component>("first", log))
            .add_component(std::make_unique<recording_component>("second", log, second_fails));
        if (setup) builder.setup(std::move(setup));
        return builder.build(std::move(config), std::move(platform), {"/bin/zuvo-desktop"});
    }
};

TEST(application, initialises_components_in_registration_order_with_their_sections) {
    app_fixture f;
    app_config config;
    // Only "second" gets a section, so the log shows both forms: a null section for "first" and
    // the dumped JSON for the other.
    config.sections["second"] = {{"key", 1}};
    auto app = f.build(config);
    ASSERT_TRUE(app.ok());
    EXPECT_EQ(f.log, (std::vector<std::string>{"init first", "init second {\"key\":1}"}));
}

// The message must hold both the component's name and its own reason, since "bad section" alone
// would not say whose section it was.
TEST(application, a_failing_component_stops_the_build_and_is_named) {
    app_fixture f;
    auto app = f.build({}, /*second_fails=*/true);
    ASSERT_FALSE(app.ok());
    EXPECT_NE(app.message().find("second"), std::string::npos);
    EXPECT_NE(app.message().find("bad section"), std::string::npos);
}

TEST(application, setup_failure_is_reported_by_the_run_loop) {
    app_fixture f;
    // Unlike a component's failure, a failing setup hook leaves the build successful; its text
    // comes back in setup_error once run is called.
    auto app = f.build({}, false, [](app_handle) -> result<void> { return fail("no web engine"); });
    ASSERT_TRUE(app.ok());
    EXPECT_EQ(app->run().setup_error, "no web engine");
}

TEST(application, closing_the_last_window_delivers_the_exit_event_then_releases) {
    app_fixture f;
    auto app = f.build({}, false, [](app_handle a) -> result<void> {
        window_options options;
        options.label = "main";
        auto made = a.create_window(options);
        if (!made) return made.failure();
        return {};
    });
    ASSERT_TRUE(app.ok());
    auto* backend = f.backend;
    // The window is looked up inside the posted task, when the loop runs it, and not here, where
    // the setup hook may not have made it yet. Closing the only window is what ends the run.
    backend->post([backend] { (void)backend->window_by_label("main")->close(); });
    const run_outcome outcome = app->run();
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_TRUE(outcome.setup_error.empty());
    EXPECT_TRUE(backend->quit_requested);
    // Both components see the exit event before either is released, so a component can still rely
    // on the other while it handles the exit. Within each phase the order is that of registration.
    EXPECT_EQ(f.log, (std::vector<std::string>{"init first", "init second", "created main", "created main", "exit first",
                                               "exit second", "release first", "release second"}));
    // The handle still works after the run, but the closed window can no longer be found under its
    // label.
    EXPECT_EQ(app->handle().get_window("main"), nullptr);
}

TEST(application, the_session_ending_delivers_the_exit_event_with_the_window_still_open) {
    app_fixture f;
    auto app = f.build({}, false, [](app_handle a) -> result<void> {
        window_options options;
        options.label = "main";
        auto made = a.create_window(options);
        if (!made) return made.failure();
        return {};
    });
    ASSERT_TRUE(app.ok());
    auto* backend = f.backend;
    // Ending twice (a second termination request while exiting) ends once.
    backend->post([backend] {
        // The backend offers end_session as a callable that has to be set by the time the loop
        // runs. ASSERT_TRUE returns from this lambda only, which is enough to keep an empty one
        // from being called.
        ASSERT_TRUE(backend->end_session);
        backend->end_session();
        backend->end_session();
    });
    const run_outcome outcome = app->run();
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_FALSE(outcome.restart);
    EXPECT_TRUE(backend->quit_requested);
    // The same list as after closing the last window: the second end_session call adds no further
    // exit or release entries.
    EXPECT_EQ(f.log, (std::vector<std::string>{"init first", "init second", "created main", "created main", "exit first",
                                               "exit second", "release first", "release second"}));
}

TEST(application, listeners_are_called_within_the_emission) {
    app_fixture f;
    auto app = f.build({});
    ASSERT_TRUE(app.ok());
    // The run loop is never started here, so the payload can only be in the list if emit calls the
    // listener before it returns.
    auto handle = app->handle();
    std::vector<std::string> seen;
    const auto id = handle.listen("deep-link://new-url", [&](const app_event& e) { seen.push_back(e.payload); });
    handle.listen("other", [&](const app_event& e) { seen.push_back("other " + e.payload); });
    handle.emit("deep-link://new-url", "[\"a\"]");
    // The second emission must find no listener under this name. The one for "other" stays
    // registered and still adds nothing, which shows that events are matched by name.
    handle.unlisten(id);
    handle.emit("deep-link://new-url", "[\"b\"]");
    EXPECT_EQ(seen, (std::vector<std::string>{"[\"a\"]"}));
}

TEST(application, the_grant_check_runs_before_every_command) {
    app_fixture f;
    app_config config;
    // Grants a single combination of command, label and page, so each refused case below differs
    // from it in the page or the command.
    config.allows = [](const command_call& call) {
        return call.name == "plugin:first|ping" && call.window_label == "main" && call.page_url == "https://ok/";
    };
    auto app = f.build(config);
    ASSERT_TRUE(app.ok());
    window_options options;
    options.label = "main";
    ASSERT_TRUE(app->handle().create_window(options).ok());
    auto* w = f.backend->window_by_label("main");

    struct call_case {
        std::string command, page;
        std::string expected;  // the answer, or the refusal text
    };
    const std::vector<call_case> cases = {
        {"plugin:first|ping", "https://ok/", "\"pong\""},
        {"plugin:first|ping", "https://other/", "Command plugin:first|ping not allowed by ACL"},
        {"plugin:second|ping", "https://ok/", "Command plugin:second|ping not allowed by ACL"},
        {"plugin:process|exit", "https://ok/", "Command plugin:process|exit not allowed by ACL"},
    };
    for (const auto& c : cases) {
        std::string answer;
        // The answer is read right after this call, so it has to arrive within it; were the
        // callback not called, the empty string would fail the comparison. A success is compared
        // as dumped JSON, hence the quotes around pong.
        w->page_invokes(c.command, c.page,
                        [&](result<nlohmann::json> r) { answer = r ? r->dump() : r.message(); });
        EXPECT_EQ(answer, c.expected) << c.command << " from " << c.page;
    }
    // Only the allowed call reached a handler.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "ping first"), 1);
    // "second" has a ping handler of its own, so a zero here shows that the refusal came before
    // the handler and not from a missing command.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "ping second"), 0);
}

TEST(application, a_command_name_outside_the_form_is_refused_before_any_comparison) {
    app_fixture f;
    app_config config;
    // A check that would let a longer name through: the name's form must stop it first.
    config.allows = [](const command_call& call) { return call.name.starts_with("plugin:first|ping"); };
    auto app = f.build(config);
    ASSERT_TRUE(app.ok());
    window_options options;
    options.label = "main";
    ASSERT_TRUE(app->handle().create_window(options).ok());
    auto* w = f.backend->window_by_label("main");

    using namespace std::string_literals;
    // The s suffix keeps the bytes from the NUL on; as plain literals the first two would end
    // there and become the valid name. The last entry has 17 + 240 = 257 bytes, which is over the
    // limit.
    const std::vector<std::string> malformed = {
        "plugin:first|ping\0"s, "plugin:first|ping\0x"s, "plugin:first|ping ", "plugin:first|ping\n",
        "plugin:first|ping\xC3\xA9", "plugin:first|ping\x7F", "", "plugin:first|ping" + std::string(240, 'g'),
    };
    for (const auto& name : malformed) {
        std::string answer;
        w->page_invokes(name, "https://ok/", [&](result<nlohmann::json> r) { answer = r ? r->dump() : r.message(); });
        EXPECT_EQ(answer, not_a_command_name) << name;
    }
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "ping first"), 0);

    // Every byte of the form, up to the longest name, still reaches the check and the handlers.
    std::string answer;
    // The written part has 27 bytes, 17 for "plugin:first|ping" and 10 for "_-:|AZaz09", so the
    // filler brings the name to exactly longest_command_name.
    const std::string longest = "plugin:first|ping_-:|AZaz09" + std::string(longest_command_name - 27, 'x');
    w->page_invokes(longest, "https://ok/", [&](result<nlohmann::json> r) { answer = r ? r->dump() : r.message(); });
    // "Not found" is the wanted answer: the name has passed the form and the grant check, and only
    // then did no handler turn up for it.
    EXPECT_EQ(answer, "Command " + longest + " not found");
    w->page_invokes("plugin:first|ping", "https://ok/", [&](result<nlohmann::json> r) { answer = r ? r->dump() : r.message(); });
    EXPECT_EQ(answer, "\"pong\"");
}

TEST(application, host_scripts_follow_the_init_scripts_each_called_with_the_backends_host_function) {
    auto platform = std::make_unique<headless::headless_platform>();
    auto* backend = platform.get();
    app_config config;
    // Setting the attribute accounts for the fourth script below, the one for drag regions.
    config.drag_region_attribute = "data-drag";
    app_builder builder;
    builder.add_component(std::make_unique<scripted_component>());
    auto app = builder.build(std::move(config), std::move(platform), {"/bin/zuvo-desktop"});
    ASSERT_TRUE(app.ok());
    window_options options;
    options.label = "main";
    options.init_scripts = {"first();", "second();"};
    ASSERT_TRUE(app->handle().create_window(options).ok());

    // Closes the parenthesis opened before each function expression and calls it with the
    // backend's host function, giving "(function (invoke) {...})(host);".
    const std::string host_call = std::string(")(") + std::string(headless::headless_host_function) + ");";
    const auto& scripts = backend->window_by_label("main")->page_scripts;
    // Two init scripts, one from the component and one for drag regions. The count is asserted
    // first because the lines below index up to 3.
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_EQ(scripts[0], "first();");
    EXPECT_EQ(scripts[1], "second();");
    EXPECT_EQ(scripts[2], "(function (invoke) { invoke(\"a\", {}); }" + host_call);
    EXPECT_EQ(scripts[3], "(" + drag_region_script("data-drag") + host_call);
}

}  // namespace
}  // namespace zuvo::fw
