#include "framework/win32/fatal_message_box.h"

#include <windows.h>

#include "framework/fail_fast.h"
#include "framework/win32/posted_tasks.h"
#include "framework/win32/wide_text.h"

namespace zuvo::fw::win32 {

namespace {

struct notice_state {
    std::string title;
    posted_tasks* tasks = nullptr;
};

notice_state& state() {
    static notice_state shown;
    return shown;
}

void show_notice(std::string_view message) {
    if (state().tasks) state().tasks->stop_running();
    show_fatal_message_box(state().title, message);
}

}  // namespace

void show_fatal_message_box(const std::string& title, std::string_view message) {
    // Task-modal: the thread's windows take no input while it is up; foreground, as the window
    // that would have come may never have been shown.
    ::MessageBoxW(nullptr, widen(message).c_str(), widen(title).c_str(),
                  MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

void show_fatal_errors_in_message_boxes(std::string title, posted_tasks* tasks) {
    state().title = std::move(title);
    state().tasks = tasks;
    show_fatal_errors_with(show_notice);
}

void forget_posted_tasks(posted_tasks* tasks) {
    if (state().tasks == tasks) state().tasks = nullptr;
}

}  // namespace zuvo::fw::win32
