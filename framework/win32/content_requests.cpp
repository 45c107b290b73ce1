#include "framework/win32/content_requests.h"

namespace zuvo::fw::win32 {

void answer_script_dialog(ICoreWebView2ScriptDialogOpeningEventArgs* args) {
    COREWEBVIEW2_SCRIPT_DIALOG_KIND kind = COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT;
    if (FAILED(args->get_Kind(&kind))) return;
    // Not accepting is the dialog's Cancel.
    if (kind == COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD) args->Accept();
}

void answer_download(ICoreWebView2DownloadStartingEventArgs* args) {
    args->put_Cancel(TRUE);
    // Nor does the engine's own download bar appear.
    args->put_Handled(TRUE);
}

void answer_permission(ICoreWebView2PermissionRequestedEventArgs* args) {
    args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
}

}  // namespace zuvo::fw::win32
