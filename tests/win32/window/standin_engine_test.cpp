// The stand-in engine's own behaviour, where the window backend relies on it being as the
// engine is documented: events come from the queue, never from inside a call; a cancelled
// navigation completes as cancelled and leaves the page; handlers are released when removed and
// when the controller closes; calls after Close fail.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "framework/win32/com_callback.h"
#include "framework/win32/com_ptr.h"
#include "framework/win32/webview2_sdk.h"
#include "tests/win32/standin/standin_control.h"

namespace {

using zuvo::fw::win32::com_ptr;
using zuvo::fw::win32::make_callback;

// Takes over a string that the engine allocated: copies it and frees it with CoTaskMemFree, so the
// caller must not use the pointer again. Null gives an empty string, and freeing null does
// nothing. Each wide character is cut down to one char, which is right for ASCII text alone.
std::string take(LPWSTR text) {
    std::string out;
    for (const wchar_t* at = text; at && *at; ++at) out.push_back(static_cast<char>(*at));
    CoTaskMemFree(text);
    return out;
}

// The way back from take()'s narrow strings, widening char by char, and so again for ASCII alone.
std::wstring utf16_of(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Makes the window that hosts the controller; without WS_VISIBLE it is never shown. Registering
// the class fails from the second test of a process on, because the name is taken, and the result
// is ignored on purpose: the class registered first serves again.
HWND make_parent_window() {
    WNDCLASSW kind{};
    kind.lpfnWndProc = DefWindowProcW;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"StandInTestParent";
    RegisterClassW(&kind);
    return CreateWindowExW(0, kind.lpszClassName, L"stand-in test", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                           nullptr, kind.hInstance, nullptr);
}

// Builds the chain that the tests start from: a parent window, the environment, its controller and
// the core object. The environment and the controller arrive through completion handlers, so
// SetUp() pumps the queue after asking for each. TearDown() undoes the chain and copes with a
// SetUp() that stopped halfway.
class standin_engine : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine refuses a thread without COM or in a multithreaded apartment, as the last
        // test of the file shows. S_FALSE, for an apartment that is already set up, counts as
        // success too.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        standin::reset();
        parent = make_parent_window();
        ASSERT_NE(parent, nullptr);
        // Starts as a failure, so a handler that is never called can't pass for a created
        // environment.
        HRESULT created = E_FAIL;
        ASSERT_EQ(CreateCoreWebView2Environment(
                      make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                          IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                          [&](HRESULT result, ICoreWebView2Environment* made) {
                              created = result;
                              // A COM object passed to a handler is lent for the length of the
                              // call, so it is kept through share() and not as a bare pointer.
                              environment = com_ptr<ICoreWebView2Environment>::share(made);
                              return S_OK;
                          })
                          .get()),
                  S_OK);
        // The handler runs from the queue. Before this pump created is still E_FAIL and
        // environment is empty, and the next step calls through environment.
        standin::pump();
        ASSERT_EQ(created, S_OK);
        ASSERT_EQ(environment->CreateCoreWebView2Controller(
                      parent, make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                                  IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                  [&](HRESULT result, ICoreWebView2Controller* made) {
                                      // The lambda writes to a local of SetUp() by reference,
                                      // which is valid because the pump below runs it before
                                      // SetUp() returns.
                                      created = result;
                                      controller = com_ptr<ICoreWebView2Controller>::share(made);
                                      return S_OK;
                                  })
                                  .get()),
                  S_OK);
        standin::pump();
        ASSERT_TRUE(controller);
        ASSERT_EQ(controller->get_CoreWebView2(core.put()), S_OK);
    }
    void TearDown() override {
        // The tests for controllers check at this point, since SetUp() may have failed before
        // making one and a test may have dropped it. A test that has already closed the controller
        // gets a second Close() here, whose result is ignored.
        if (controller) controller->Close();
        core.reset();
        controller.reset();
        environment.reset();
        // Lets work that is still queued run while the parent window and COM are there.
        // CoUninitialize() comes last, after the interface pointers are released.
        standin::pump();
        if (parent) DestroyWindow(parent);
        CoUninitialize();
    }

    // Records every navigation event as "<event> <id>" lines.
    void record_navigation_events(std::vector<std::string>& events, bool cancel) {
        // The handlers keep a reference to events, so the vector has to outlive the last
        // navigation of the test. The one token is overwritten by each registration: none of these
        // handlers is removed singly, and they go when the controller closes.
        EventRegistrationToken token;
        core->add_NavigationStarting(make_callback<ICoreWebView2NavigationStartingEventHandler>(
                                         IID_ICoreWebView2NavigationStartingEventHandler,
                                         [&events, cancel](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                             UINT64 id = 0;
                                             args->get_NavigationId(&id);
                                             events.push_back("starting " + std::to_string(id));
                                             // Cancelling after the push keeps the "starting" line
                                             // in the list, so a cancelled navigation still shows
                                             // its id.
                                             if (cancel) args->put_Cancel(TRUE);
                                             return S_OK;
                                         })
                                         .get(),
                                     &token);
        core->add_SourceChanged(make_callback<ICoreWebView2SourceChangedEventHandler>(
                                    IID_ICoreWebView2SourceChangedEventHandler,
                                    [&events](ICoreWebView2*, ICoreWebView2SourceChangedEventArgs*) {
                                        // Recorded without an id, unlike the other three events,
                                        // so expected lists hold the bare word "source".
                                        events.push_back("source");
                                        return S_OK;
                                    })
                                    .get(),
                                &token);
        core->add_ContentLoading(make_callback<ICoreWebView2ContentLoadingEventHandler>(
                                     IID_ICoreWebView2ContentLoadingEventHandler,
                                     [&events](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
                                         UINT64 id = 0;
                                         args->get_NavigationId(&id);
                                         events.push_back("loading " + std::to_string(id));
                                         return S_OK;
                                     })
                                     .get(),
                                 &token);
        core->add_NavigationCompleted(make_callback<ICoreWebView2NavigationCompletedEventHandler>(
                                          IID_ICoreWebView2NavigationCompletedEventHandler,
                                          [&events](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
                                              UINT64 id = 0;
                                              // Starts as TRUE, so a failure is recorded only when
                                              // the engine really reports one.
                                              BOOL success = TRUE;
                                              COREWEBVIEW2_WEB_ERROR_STATUS status{};
                                              args->get_NavigationId(&id);
                                              args->get_IsSuccess(&success);
                                              args->get_WebErrorStatus(&status);
                                              // Gives "completed 7 ok" for a success with id 7. A
                                              // failure gives "completed 7 failed " followed by
                                              // the status as a number.
                                              events.push_back("completed " + std::to_string(id) + (success ? " ok" : " failed ") +
                                                               (success ? "" : std::to_string(status)));
                                              return S_OK;
                                          })
                                          .get(),
                                      &token);
    }

    HWND parent = nullptr;
    // Emptied in TearDown() and not left to the destructors: those run after TearDown(), when COM
    // has been closed for this thread.
    com_ptr<ICoreWebView2Environment> environment;
    com_ptr<ICoreWebView2Controller> controller;
    com_ptr<ICoreWebView2> core;
};

// Checks the state twice for each request, before and after the pump. A handler that ran inside
// the call would already have left its mark at the first look.
TEST_F(standin_engine, events_come_from_the_queue_never_from_inside_the_call) {
    std::vector<std::string> events;
    record_navigation_events(events, false);
    std::string script_id;
    ASSERT_EQ(core->AddScriptToExecuteOnDocumentCreated(
                  L"window.page_script = 1;",
                  make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
                      IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                      [&](HRESULT, LPCWSTR id) {
                          // The id string belongs to the engine and is copied during the call, so
                          // that it can be compared with the script run later on.
                          for (const wchar_t* at = id; *at; ++at) script_id.push_back(static_cast<char>(*at));
                          return S_OK;
                      })
                      .get()),
              S_OK);
    EXPECT_EQ(script_id, "") << "the completion came inside the call";

    ASSERT_EQ(core->Navigate(L"https://planner.example/trips"), S_OK);
    EXPECT_TRUE(events.empty()) << "NavigationStarting came inside Navigate";
    // Both requests are still open here: this one pump delivers the script's completion and then
    // the whole navigation.
    standin::pump();

    EXPECT_FALSE(script_id.empty());
    // Stops the test before events[0] is read from an empty list.
    ASSERT_EQ(events.size(), 4u);
    // The engine picks the id, so it is read back from the first line: "starting 7" gives "7". The
    // full comparison then proves that the same id runs through all the events that carry one.
    const std::string id = events[0].substr(events[0].find(' ') + 1);
    EXPECT_EQ(events, (std::vector<std::string>{"starting " + id, "source", "loading " + id, "completed " + id + " ok"}));
    EXPECT_EQ(standin::current_source(), "https://planner.example/trips");
    // The script was added before the navigation was asked for, so it must run once, in the new
    // document, under the id that its completion handed out.
    ASSERT_EQ(standin::document_script_runs().size(), 1u);
    EXPECT_EQ(standin::document_script_runs()[0].script_id, script_id);
    EXPECT_EQ(standin::document_script_runs()[0].document_url, "https://planner.example/trips");
    ASSERT_EQ(standin::navigations_asked().size(), 1u);
    EXPECT_EQ(standin::navigations_asked()[0].url, "https://planner.example/trips");
}

TEST_F(standin_engine, a_cancelled_navigation_completes_as_cancelled_and_the_page_stays) {
    // Loads a page first, so that there is one to stay on. The recorder is attached afterwards and
    // sees the second navigation alone.
    ASSERT_TRUE(standin::raise_navigation("https://planner.example/", 0, true).success);
    std::vector<std::string> events;
    record_navigation_events(events, true);

    const auto outcome = standin::raise_navigation("https://elsewhere.example/", 0, true);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.completed);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.status, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    // Only the start and the completion: a cancelled navigation changes no source and loads no
    // content, so the two events in between must be missing.
    ASSERT_EQ(events.size(), 2u);
    const std::string id = events[0].substr(events[0].find(' ') + 1);
    EXPECT_EQ(events[1], "completed " + id + " failed " + std::to_string(COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED));
    LPWSTR source = nullptr;
    // Asks the core object itself, as the window backend would, and take() frees the string that
    // comes back.
    ASSERT_EQ(core->get_Source(&source), S_OK);
    EXPECT_EQ(take(source), "https://planner.example/");
}

TEST_F(standin_engine, a_cancel_in_a_frames_handlers_completes_the_frame_navigation_as_cancelled) {
    com_ptr<ICoreWebView2Frame> seen;
    // add_FrameCreated belongs to this later interface and can't be reached through ICoreWebView2.
    auto core4 = core.query<ICoreWebView2_4>(IID_ICoreWebView2_4);
    ASSERT_TRUE(core4);
    EventRegistrationToken token;
    core4->add_FrameCreated(make_callback<ICoreWebView2FrameCreatedEventHandler>(
                                IID_ICoreWebView2FrameCreatedEventHandler,
                                [&](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
                                    // The frame is written straight into seen, which keeps it
                                    // after the handler returns; the HRESULT of the getter serves
                                    // as the handler's own result.
                                    return args->get_Frame(seen.put());
                                })
                                .get(),
                            &token);
    const int frame_id = standin::create_frame("map", 0);
    // There is no pump in between: the FrameCreated handler has to have run by the time
    // create_frame() returns.
    ASSERT_TRUE(seen);
    // The navigation events of a frame are on ICoreWebView2Frame2, not on the first frame
    // interface.
    auto frame2 = seen.query<ICoreWebView2Frame2>(IID_ICoreWebView2Frame2);
    ASSERT_TRUE(frame2);
    // The core's FrameNavigationStarting runs first and allows; the frame's own handler cancels.
    std::vector<std::string> order;
    core->add_FrameNavigationStarting(make_callback<ICoreWebView2NavigationStartingEventHandler>(
                                          IID_ICoreWebView2NavigationStartingEventHandler,
                                          [&](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*) {
                                              // Notes the call and leaves the cancel flag alone,
                                              // so that the decision falls to the frame's handler.
                                              order.push_back("core");
                                              return S_OK;
                                          })
                                          .get(),
                                      &token);
    frame2->add_NavigationStarting(make_callback<ICoreWebView2FrameNavigationStartingEventHandler>(
                                       IID_ICoreWebView2FrameNavigationStartingEventHandler,
                                       [&](ICoreWebView2Frame*, ICoreWebView2NavigationStartingEventArgs* args) {
                                           order.push_back("frame");
                                           return args->put_Cancel(TRUE);
                                       })
                                       .get(),
                                   &token);
    // False until a completion arrives that is both unsuccessful and marked as cancelled. A
    // completion that never comes, or one with another error, fails the check below.
    bool frame_completed_cancelled = false;
    frame2->add_NavigationCompleted(make_callback<ICoreWebView2FrameNavigationCompletedEventHandler>(
                                        IID_ICoreWebView2FrameNavigationCompletedEventHandler,
                                        [&](ICoreWebView2Frame*, ICoreWebView2NavigationCompletedEventArgs* args) {
                                            BOOL success = TRUE;
                                            COREWEBVIEW2_WEB_ERROR_STATUS status{};
                                            args->get_IsSuccess(&success);
                                            args->get_WebErrorStatus(&status);
                                            frame_completed_cancelled =
                                                !success && status == COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED;
                                            return S_OK;
                                        })
                                        .get(),
                                    &token);

    // The id from create_frame() sends this navigation to the frame, where the page tests pass 0.
    const auto outcome = standin::raise_navigation("https://tiles.example/", frame_id, false);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(frame_completed_cancelled);
    // Proves that the core was asked first and that its consent didn't keep the frame's own
    // handler from being asked.
    EXPECT_EQ(order, (std::vector<std::string>{"core", "frame"}));
}

// Finds out when the engine lets go of a handler by letting the handler's lambda own a shared_ptr.
// Once the test drops its own copy, the weak_ptr expires exactly when the handler is destroyed.
TEST_F(standin_engine, handlers_are_released_when_removed_and_when_the_controller_closes) {
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    // Handlers may be held already, so the counts below are compared with this number and not with
    // zero.
    const int held_before = standin::held_handlers();
    EventRegistrationToken kept, removed;
    {
        // The inner block ends the test's own reference to the handler. Without it the handler
        // would live on after its removal and the check would say nothing about the engine.
        auto handler = make_callback<ICoreWebView2NavigationStartingEventHandler>(
            IID_ICoreWebView2NavigationStartingEventHandler,
            [alive](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*) { return S_OK; });
        ASSERT_EQ(core->add_NavigationStarting(handler.get(), &removed), S_OK);
    }
    alive.reset();
    EXPECT_FALSE(watch.expired()) << "the engine holds the handler it was given";
    ASSERT_EQ(core->remove_NavigationStarting(removed), S_OK);
    // No pump comes before this check: the release has to happen within the remove call.
    EXPECT_TRUE(watch.expired()) << "remove_NavigationStarting released it";

    auto second = std::make_shared<int>(0);
    std::weak_ptr<int> second_watch = second;
    // The callback is a temporary, gone at the end of the statement, so from there on the engine's
    // reference is what keeps the lambda alive.
    ASSERT_EQ(core->add_WebMessageReceived(make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
                                               IID_ICoreWebView2WebMessageReceivedEventHandler,
                                               [second](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*) { return S_OK; })
                                               .get(),
                                           &kept),
              S_OK);
    second.reset();
    // One more than at the start, not two: the handler removed above no longer counts.
    EXPECT_EQ(standin::held_handlers(), held_before + 1);
    ASSERT_EQ(controller->Close(), S_OK);
    EXPECT_TRUE(second_watch.expired()) << "Close released it";
    // Back to the starting number, so Close() let go of the handler although its token was never
    // used to remove it.
    EXPECT_EQ(standin::held_handlers(), held_before);
    EXPECT_TRUE(standin::closed());
}

TEST_F(standin_engine, calls_after_close_fail_and_every_object_goes_with_its_last_reference) {
    ASSERT_EQ(controller->Close(), S_OK);
    // The expected code is a Win32 error wrapped as an HRESULT, so it is compared exactly and not
    // just tested for failure.
    const HRESULT invalid_state = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    EXPECT_EQ(core->Navigate(L"https://planner.example/"), invalid_state);
    EXPECT_EQ(controller->put_Bounds(RECT{0, 0, 10, 10}), invalid_state);
    EventRegistrationToken token;
    // Registering has to fail as well: a handler accepted after Close() would have no later close
    // to release it.
    EXPECT_EQ(core->add_NavigationStarting(make_callback<ICoreWebView2NavigationStartingEventHandler>(
                                               IID_ICoreWebView2NavigationStartingEventHandler,
                                               [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*) { return S_OK; })
                                               .get(),
                                           &token),
              invalid_state);
    // The Navigate() refused above must not have been noted as asked for.
    EXPECT_TRUE(standin::navigations_asked().empty());

    // Drops the fixture's references here, so that the count can be read inside the test.
    // TearDown() then finds the controller empty and skips its Close().
    core.reset();
    controller.reset();
    environment.reset();
    // Queued work may still hold references, so the queue is emptied before the objects are
    // counted.
    standin::pump();
    EXPECT_EQ(standin::live_objects(), 0);
}

TEST_F(standin_engine, web_messages_carry_their_document_and_only_strings_read_as_strings) {
    std::vector<std::pair<std::string, HRESULT>> seen;
    EventRegistrationToken token;
    core->add_WebMessageReceived(make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
                                     IID_ICoreWebView2WebMessageReceivedEventHandler,
                                     [&](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                                         LPWSTR source = nullptr, text = nullptr;
                                         args->get_Source(&source);
                                         // text stays null when the message is no string, and
                                         // take() turns null into an empty string. The line
                                         // recorded for the object message therefore ends in the
                                         // space after its source.
                                         const HRESULT as_string = args->TryGetWebMessageAsString(&text);
                                         seen.emplace_back(take(source) + " " + take(text), as_string);
                                         return S_OK;
                                     })
                                     .get(),
                                 &token);
    // The payload is JSON, so the quotes are part of it: "hello" in quotes is a string and is read
    // as hello. The object in the next call is no string and gives E_INVALIDARG, yet its handler
    // runs and learns the source.
    EXPECT_TRUE(standin::post_web_message("https://planner.example/a", R"("hello")"));
    EXPECT_TRUE(standin::post_web_message("https://planner.example/b", R"({"command":"maximize"})"));
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, HRESULT>>{{"https://planner.example/a hello", S_OK},
                                                                  {"https://planner.example/b ", E_INVALIDARG}}));

    com_ptr<ICoreWebView2Settings> settings;
    ASSERT_EQ(core->get_Settings(settings.put()), S_OK);
    settings->put_IsWebMessageEnabled(FALSE);
    // With web messages turned off, the post reports that it wasn't delivered, and the count of
    // two shows that the handler wasn't called.
    EXPECT_FALSE(standin::post_web_message("https://planner.example/c", R"("dropped")"));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(standin_engine, without_a_runtime_the_loader_reports_file_not_found) {
    // The fixture has made its environment already, so this affects just the calls made below.
    standin::set_runtime_installed(false);
    // A pointer that is not null and never followed: it is there to prove that the failing call
    // sets the result to null and doesn't leave it untouched.
    LPWSTR version = reinterpret_cast<LPWSTR>(1);
    EXPECT_EQ(GetAvailableCoreWebView2BrowserVersionString(nullptr, &version), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(version, nullptr);
    bool invoked = false;
    EXPECT_EQ(CreateCoreWebView2Environment(make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                                                IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                                [&](HRESULT, ICoreWebView2Environment*) {
                                                    invoked = true;
                                                    return S_OK;
                                                })
                                                .get()),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // The error came back from the call itself. The pump proves that no late completion follows
    // it.
    standin::pump();
    EXPECT_FALSE(invoked);
    // Turns the runtime on again, so that the same version call can be seen to succeed.
    standin::set_runtime_installed(true);
    ASSERT_EQ(GetAvailableCoreWebView2BrowserVersionString(nullptr, &version), S_OK);
    EXPECT_FALSE(take(version).empty());
}

TEST_F(standin_engine, an_environment_failure_comes_from_the_call_or_from_the_handler_as_asked) {
    const HRESULT code = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    // One round for each way of failing. With false the call returns the code and the handler
    // never runs; with true the call returns S_OK and the handler later gets the code.
    for (const bool in_handler : {false, true}) {
        // Clears what the round before has set, so that the two kinds of failure don't mix.
        standin::reset();
        standin::set_environment_failure(code, in_handler);
        // Starts as S_OK, the value expected to remain in the round where the handler isn't
        // invoked.
        HRESULT handed = S_OK;
        bool invoked = false, environment_given = false;
        const HRESULT returned = CreateCoreWebView2Environment(
            make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                [&](HRESULT result, ICoreWebView2Environment* made) {
                    invoked = true;
                    handed = result;
                    environment_given = made != nullptr;
                    return S_OK;
                })
                .get());
        // Holds in both rounds: even a failure meant for the handler has to wait for the queue.
        EXPECT_FALSE(invoked) << "inside the call";
        standin::pump();
        EXPECT_EQ(returned, in_handler ? S_OK : code);
        EXPECT_EQ(invoked, in_handler);
        EXPECT_EQ(handed, in_handler ? code : S_OK);
        // An error handed to the handler must come with a null environment.
        EXPECT_FALSE(environment_given);
    }
}

TEST_F(standin_engine, a_redirect_starts_the_same_navigation_again_and_its_cancel_keeps_the_page) {
    ASSERT_TRUE(standin::raise_navigation("https://planner.example/", 0, true).success);
    standin::set_redirect("https://planner.example/out", "https://elsewhere.example/");
    std::vector<std::string> seen;
    EventRegistrationToken token;
    core->add_NavigationStarting(make_callback<ICoreWebView2NavigationStartingEventHandler>(
                                     IID_ICoreWebView2NavigationStartingEventHandler,
                                     [&](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                         LPWSTR uri = nullptr;
                                         BOOL redirected = FALSE;
                                         UINT64 id = 0;
                                         args->get_Uri(&uri);
                                         args->get_IsRedirected(&redirected);
                                         args->get_NavigationId(&id);
                                         const std::string target = take(uri);
                                         // The id goes last, after a space, and the word
                                         // "redirected" marks the second start. A line thus shows
                                         // the target, whether it was a redirect, and the
                                         // navigation it belongs to.
                                         seen.push_back(target + (redirected ? " redirected " : " ") + std::to_string(id));
                                         // Lets the first address pass and cancels at the
                                         // redirect's target, so the cancel falls in the middle of
                                         // a navigation that was already allowed.
                                         if (target.find("elsewhere") != std::string::npos) args->put_Cancel(TRUE);
                                         return S_OK;
                                     })
                                     .get(),
                                 &token);
    const auto outcome = standin::raise_navigation("https://planner.example/out", 0, true);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.status, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    ASSERT_EQ(seen.size(), 2u);
    // The text after the last space is the id. Using it in both expected lines proves that the
    // redirect kept the navigation's id and didn't start a new one.
    const std::string id = seen[0].substr(seen[0].rfind(' ') + 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"https://planner.example/out " + id,
                                              "https://elsewhere.example/ redirected " + id}));
    // The page loaded at the start is still the source: neither the address asked for nor the
    // redirect's target took its place.
    EXPECT_EQ(standin::current_source(), "https://planner.example/");
}

TEST_F(standin_engine, handlers_get_urls_in_the_engines_canonical_form) {
    std::vector<std::string> seen;
    EventRegistrationToken token;
    core->add_NavigationStarting(make_callback<ICoreWebView2NavigationStartingEventHandler>(
                                     IID_ICoreWebView2NavigationStartingEventHandler,
                                     [&](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                         LPWSTR uri = nullptr;
                                         args->get_Uri(&uri);
                                         seen.push_back(take(uri));
                                         return S_OK;
                                     })
                                     .get(),
                                 &token);
    // Each row pairs the address given with the one a handler must see. Scheme and host become
    // lower case, a default port (80 for http, 443 for https) is dropped, and an empty path
    // becomes a slash, also in front of a query. Port 8443 stays, and so does the case of the user
    // name. In the last row, with its custom scheme, nothing changes: "Auth" keeps its capital and
    // gets no slash.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"HTTP://Planner.Example:80", "http://planner.example/"},
        {"https://Planner.Example:443/a?b#c", "https://planner.example/a?b#c"},
        {"https://planner.example:8443?q", "https://planner.example:8443/?q"},
        {"http://User@Shell.LocalHost:80/index.html", "http://User@shell.localhost/index.html"},
        {"zuvo-desktop://Auth?code=X", "zuvo-desktop://Auth?code=X"},
    };
    // Whether the navigation succeeds is of no interest, since the address is recorded at its
    // start.
    for (const auto& [given, _] : rows) standin::raise_navigation(given, 0, false);
    // One start per row; a missing or extra one would pair the rows below with the wrong
    // addresses.
    ASSERT_EQ(seen.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(seen[i], rows[i].second) << rows[i].first;
}

TEST_F(standin_engine, a_script_asked_for_during_a_navigation_runs_in_the_document_that_follows_it) {
    ASSERT_TRUE(standin::raise_navigation("https://planner.example/trips", 0, true).success);
    EventRegistrationToken token;
    core->add_NavigationStarting(make_callback<ICoreWebView2NavigationStartingEventHandler>(
                                     IID_ICoreWebView2NavigationStartingEventHandler,
                                     [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                         LPWSTR uri = nullptr;
                                         args->get_Uri(&uri);
                                         const std::string target = take(uri);
                                         // The script's text is the address of the navigation that
                                         // is starting, so the list of runs shows which navigation
                                         // asked for which script. There is no completion handler
                                         // because the result isn't needed.
                                         core->ExecuteScript(utf16_of(target).c_str(), nullptr);
                                         // Cancels after the script was asked for, so both
                                         // navigations ask in the same way and differ only in
                                         // their outcome.
                                         if (target.find("refused") != std::string::npos) args->put_Cancel(TRUE);
                                         return S_OK;
                                     })
                                     .get(),
                                 &token);
    // Comes after the first page and the registration, and the checks below count on both being
    // kept: the handler still runs for the next two navigations, and the first script still finds
    // the page loaded above.
    standin::reset();
    EXPECT_TRUE(standin::raise_navigation("https://refused.example/", 0, true).cancelled);
    EXPECT_TRUE(standin::raise_navigation("https://planner.example/next", 0, true).success);
    const auto runs = standin::executed_scripts();
    // One script per navigation, the cancelled one included: its script isn't dropped but runs in
    // the page that stayed.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].script, "https://refused.example/");
    EXPECT_EQ(runs[0].document_url, "https://planner.example/trips") << "the page stayed";
    EXPECT_EQ(runs[1].script, "https://planner.example/next");
    EXPECT_EQ(runs[1].document_url, "https://planner.example/next") << "the new document";
}

TEST(standin_loader, the_engine_needs_a_single_threaded_apartment) {
    // Both start as S_OK, which neither call may return, so a result that was never written fails
    // the test.
    HRESULT without_com = S_OK, in_a_multithreaded_one = S_OK;
    // A new thread has no apartment yet, which the first call needs and a thread set up by the
    // fixture couldn't offer. It is joined at once, so the two results are written before they are
    // compared.
    std::thread([&] {
        without_com = CreateCoreWebView2Environment(make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                                                        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                                        [](HRESULT, ICoreWebView2Environment*) { return S_OK; })
                                                        .get());
        // Puts the thread in the multithreaded apartment after the first call, so one thread
        // covers both cases. It is paired with CoUninitialize() on the same thread.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        in_a_multithreaded_one = CreateCoreWebView2Environment(
            make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                [](HRESULT, ICoreWebView2Environment*) { return S_OK; })
                .get());
        CoUninitialize();
    }).join();
    EXPECT_EQ(without_com, CO_E_NOTINITIALIZED);
    EXPECT_EQ(in_a_multithreaded_one, RPC_E_CHANGED_MODE);
}

}  // namespace
