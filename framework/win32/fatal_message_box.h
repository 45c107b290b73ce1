#pragma once
// Fatal errors in a message box under the product's name: the program ends once the user has
// closed it. The box runs a message loop of its own; the posted tasks stop first, so nothing of
// the program runs on while it is up.
#include <string>
#include <string_view>

namespace zuvo::fw::win32 {

class posted_tasks;

// Makes every later fatal error on this thread show its box first.
void show_fatal_errors_in_message_boxes(std::string title, posted_tasks* tasks);
// `tasks` is going: a later box stops nothing of it.
void forget_posted_tasks(posted_tasks* tasks);

// The box itself, for tests that read it: returns when it has been closed.
void show_fatal_message_box(const std::string& title, std::string_view message);

}  // namespace zuvo::fw::win32
