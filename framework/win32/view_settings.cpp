/*
 * Brings a web view's settings into the program's fixed state: first the switches from one table,
 * then the user agent. Both steps stop at the first setting the engine refuses and return that
 * error. Nothing already set is undone, so a view that got an error may hold only part of the
 * settings.
 */
#include "framework/win32/view_settings.h"

#include "framework/win32/com_ptr.h"
#include "framework/win32/engine_text.h"
#include "framework/win32/wide_text.h"

namespace zuvo::fw::win32 {

namespace {

// `what` ends the sentence, so a refused status bar reads "cannot set the web view's status bar: "
// and then the text of the HRESULT.
result<void> checked(HRESULT hr, const char* what) {
    if (SUCCEEDED(hr)) return {};
    return fail(std::string("cannot set the web view's ") + what + ": " + hresult_text(hr));
}

}  // namespace

result<void> apply_view_settings(ICoreWebView2* core, const std::string& user_agent) {
    com_ptr<ICoreWebView2Settings> settings;
    if (FAILED(core->get_Settings(settings.put())) || !settings) return fail("cannot read the web view's settings");
    struct flag {
        HRESULT (STDMETHODCALLTYPE ICoreWebView2Settings::*put)(BOOL);
        BOOL value;
        const char* name;
    };
    // A further switch of this interface needs just a row here: its setter, the value and the
    // words for the error.
    const flag flags[] = {
        {&ICoreWebView2Settings::put_IsScriptEnabled, TRUE, "scripts"},
        {&ICoreWebView2Settings::put_IsWebMessageEnabled, TRUE, "web messages"},
        {&ICoreWebView2Settings::put_AreDefaultScriptDialogsEnabled, FALSE, "script dialogs"},
        {&ICoreWebView2Settings::put_IsStatusBarEnabled, FALSE, "status bar"},
        {&ICoreWebView2Settings::put_AreDevToolsEnabled, FALSE, "developer tools"},
        {&ICoreWebView2Settings::put_AreDefaultContextMenusEnabled, TRUE, "context menus"},
        {&ICoreWebView2Settings::put_IsZoomControlEnabled, FALSE, "zoom keys"},
        {&ICoreWebView2Settings::put_IsBuiltInErrorPageEnabled, TRUE, "error page"},
        {&ICoreWebView2Settings::put_AreHostObjectsAllowed, FALSE, "host objects"},
    };
    for (const auto& f : flags)
        if (auto set = checked((settings.get()->*f.put)(f.value), f.name); !set) return set;
    // The user agent's setter is on a later interface than the switches, which an older runtime
    // may lack; that is an error.
    auto agent_settings = settings.query<ICoreWebView2Settings2>(IID_ICoreWebView2Settings2);
    if (!agent_settings) return fail("the web engine cannot take the program's user agent (no ICoreWebView2Settings2)");
    return checked(agent_settings->put_UserAgent(widen(user_agent).c_str()), "user agent");
}

}  // namespace zuvo::fw::win32
