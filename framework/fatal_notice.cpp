// The notice that fail_fast shows, installed by a backend that can show one.
#include "framework/fail_fast.h"

#include <atomic>
#include <thread>

namespace zuvo::fw {
namespace {

std::atomic<fatal_notice> installed{nullptr};
std::atomic<std::thread::id> notice_thread;
std::atomic<bool> shown{false};

}  // namespace

void show_fatal_errors_with(fatal_notice notice) {
    notice_thread.store(std::this_thread::get_id());
    installed.store(notice);
}

void show_fatal_notice(std::string_view message) {
    const fatal_notice notice = installed.load();
    if (!notice || std::this_thread::get_id() != notice_thread.load()) return;
    if (shown.exchange(true)) return;
    notice(message);
}

}  // namespace zuvo::fw
