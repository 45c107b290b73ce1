// The controller and the settings: what they are told is written into the view's record, which
// the read-back functions report.
#include "tests/win32/standin/event_args.h"
#include "tests/win32/standin/webview.h"

namespace standin {

controller::controller(std::shared_ptr<view_record> record, com_ptr<webview> view)
    : com_object({&IID_ICoreWebView2Controller}), record_(std::move(record)), view_(std::move(view)) {}

controller::~controller() {
    if (view_) view_->close();
}

HRESULT controller::usable() const {
    if (HRESULT thread = the_engine().check_thread(); FAILED(thread)) return thread;
    return record_->closed ? HRESULT_FROM_WIN32(ERROR_INVALID_STATE) : S_OK;
}

HRESULT controller::get_IsVisible(BOOL* out) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    return give<BOOL>(record_->visible, out);
}

HRESULT controller::put_IsVisible(BOOL value) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    record_->visible = value != FALSE;
    return S_OK;
}

HRESULT controller::get_Bounds(RECT* out) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    return give(record_->bounds, out);
}

HRESULT controller::put_Bounds(RECT bounds) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    record_->bounds = bounds;
    return S_OK;
}

HRESULT controller::get_ZoomFactor(double* out) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    return give(record_->zoom_factor, out);
}

HRESULT controller::put_ZoomFactor(double value) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    if (!(value > 0)) return E_INVALIDARG;
    record_->zoom_factor = value;
    return S_OK;
}

HRESULT controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    return reason >= COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC && reason <= COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS
               ? S_OK
               : E_INVALIDARG;
}

HRESULT controller::get_ParentWindow(HWND* out) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    return give(record_->parent, out);
}

HRESULT controller::NotifyParentWindowPositionChanged() {
    if (HRESULT state = usable(); FAILED(state)) return state;
    ++record_->position_notifications;
    return S_OK;
}

HRESULT controller::Close() {
    if (HRESULT thread = the_engine().check_thread(); FAILED(thread)) return thread;
    if (view_) view_->close();
    return S_OK;
}

HRESULT controller::get_CoreWebView2(ICoreWebView2** out) {
    if (HRESULT state = usable(); FAILED(state)) return state;
    if (!out) return E_POINTER;
    *out = view_.get();
    view_->AddRef();
    return S_OK;
}

settings_object::settings_object(std::shared_ptr<view_record> record)
    : com_object({&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2}), record_(std::move(record)) {}

HRESULT settings_object::get(bool settings_state::*member, BOOL* out) const {
    if (HRESULT thread = the_engine().check_thread(); FAILED(thread)) return thread;
    return give<BOOL>(record_->settings.*member, out);
}

HRESULT settings_object::put(bool settings_state::*member, BOOL value) {
    if (HRESULT thread = the_engine().check_thread(); FAILED(thread)) return thread;
    record_->settings.*member = value != FALSE;
    return S_OK;
}

#define STANDIN_SETTING(Name, member)                                                     \
    HRESULT settings_object::get_##Name(BOOL* out) { return get(&settings_state::member, out); } \
    HRESULT settings_object::put_##Name(BOOL value) { return put(&settings_state::member, value); }
STANDIN_SETTING(IsScriptEnabled, script_enabled)
STANDIN_SETTING(IsWebMessageEnabled, web_message_enabled)
STANDIN_SETTING(AreDefaultScriptDialogsEnabled, default_script_dialogs_enabled)
STANDIN_SETTING(IsStatusBarEnabled, status_bar_enabled)
STANDIN_SETTING(AreDevToolsEnabled, dev_tools_enabled)
STANDIN_SETTING(AreDefaultContextMenusEnabled, default_context_menus_enabled)
STANDIN_SETTING(AreHostObjectsAllowed, host_objects_allowed)
STANDIN_SETTING(IsZoomControlEnabled, zoom_control_enabled)
STANDIN_SETTING(IsBuiltInErrorPageEnabled, built_in_error_page_enabled)
#undef STANDIN_SETTING

HRESULT settings_object::get_UserAgent(LPWSTR* out) {
    if (HRESULT thread = the_engine().check_thread(); FAILED(thread)) return thread;
    if (record_->closed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    return copy_out(record_->user_agent, out);
}

HRESULT settings_object::put_UserAgent(LPCWSTR value) {
    if (HRESULT thread = the_engine().check_thread(); FAILED(thread)) return thread;
    if (record_->closed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    if (!value) return E_INVALIDARG;
    record_->user_agent = utf8(value);
    return S_OK;
}

}  // namespace standin
