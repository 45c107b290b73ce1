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

load_failure load_failure_of(COREWEBVIEW2_WEB_ERROR_STATUS status) {
    switch (status) {
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
        return load_failure::tls;
    case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET:
    case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
    // The proxy wants credentials the program cannot give: no way through for now.
    case COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED:
        return load_failure::unreachable;
    case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
        return load_failure::timed_out;
    case COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED:
        return load_failure::cancelled;
    default:
        return load_failure::other;
    }
}

std::string offline_notice_page(const std::string& start_page) { return start_page + offline_notice_fragment; }

}  // namespace zuvo::fw::win32
