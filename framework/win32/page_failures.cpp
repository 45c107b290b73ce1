#include "framework/win32/page_failures.h"

namespace zuvo::fw::win32 {

// The start-up page reads this fragment: it shows its notice and does not probe until asked.
constexpr const char* offline_notice_fragment = "#offline";

failure_recovery recovery_for(COREWEBVIEW2_PROCESS_FAILED_KIND kind, crash_loop_limit& limit,
                              crash_loop_limit::clock::time_point now) {
    switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
        return failure_recovery::new_engine;
    // An unresponsive page is reported again every few seconds: each report counts, so a page
    // that hangs whenever it loads ends on the notice too.
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
        return limit.reload_allowed(now) ? failure_recovery::reload : failure_recovery::offline_page;
    default:
        return failure_recovery::none;
    }
}

std::string offline_notice_page(const std::string& start_page) { return start_page + offline_notice_fragment; }

}  // namespace zuvo::fw::win32
