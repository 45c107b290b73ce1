#pragma once
// What the web view does when its engine fails: a page's process that ended or hangs brings the
// page back (as the Linux window does, within the same crash loop limit, then the start-up page's
// offline notice); the browser process gone means a new engine.
#include <string>

#include "framework/crash_loop_limit.h"
#include "framework/win32/webview2_sdk.h"

namespace zuvo::fw::win32 {

enum class failure_recovery {
    none,          // nothing of the top page was lost (a frame's, the GPU's or a helper's process)
    reload,        // the page shown comes back in its own history entry
    offline_page,  // the page keeps failing: the start-up page with its notice instead
    new_engine,    // the browser process is gone: the window makes a new environment and controller
};

// Notes the failure against `limit` when it cost the top page.
failure_recovery recovery_for(COREWEBVIEW2_PROCESS_FAILED_KIND kind, crash_loop_limit& limit,
                              crash_loop_limit::clock::time_point now);

// The start-up page `start_page` as it shows its offline notice and waits for the user's Try again.
std::string offline_notice_page(const std::string& start_page);

}  // namespace zuvo::fw::win32
