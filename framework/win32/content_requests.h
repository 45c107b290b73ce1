#pragma once
// What pages ask of the desktop besides their own page, on this engine. The engine does not say
// which frame asks for a script dialog, and this window has no dialogs, downloads notice or
// permission prompt of its own yet, so it answers every request as the Linux window answers one
// it does not show: a dialog is dismissed (a question about leaving the page is answered "leave",
// so no page can keep the window), a download is cancelled before anything is written, a
// permission is denied.
#include "framework/win32/webview2_sdk.h"

namespace zuvo::fw::win32 {

void answer_script_dialog(ICoreWebView2ScriptDialogOpeningEventArgs* args);
void answer_download(ICoreWebView2DownloadStartingEventArgs* args);
void answer_permission(ICoreWebView2PermissionRequestedEventArgs* args);

}  // namespace zuvo::fw::win32
