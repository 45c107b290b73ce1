#include "framework/gtk/navigation_requests.h"

namespace zuvo::fw::gtk {

navigation_requests::~navigation_requests() { detach(); }

void navigation_requests::detach() {
    view_ = nullptr;
    g_clear_handle_id(&asked_url_reset_, g_source_remove);
    g_clear_handle_id(&resume_source_, g_source_remove);
}

void navigation_requests::load(const std::optional<std::string>& url) {
    if (url && view_) webkit_web_view_load_uri(view_, url->c_str());
}

void navigation_requests::navigate(const std::string& url) {
    if (url == asked_url_) return;
    asked_url_ = url;
    if (!asked_url_reset_) asked_url_reset_ = g_idle_add_full(G_PRIORITY_HIGH, forget_asked_url_cb, this, nullptr);
    load(order_.ask(url));
}

void navigation_requests::load_changed(WebKitLoadEvent event, const char* shown, const std::string& first_page) {
    // The first page under way in the page process is the moment a held navigation may replace it.
    if (event == WEBKIT_LOAD_STARTED && !first_load_started_) {
        first_load_started_ = true;
        load(order_.settled());
    } else if (event == WEBKIT_LOAD_COMMITTED && (!shown || first_page != shown)) {
        load(order_.settled());
    }
}

void navigation_requests::load_failed() { load(order_.settled()); }

bool navigation_requests::refuse_page_navigation(const char* uri, bool user_gesture, bool redirect) {
    if (!order_.drops(uri ? uri : "", user_gesture, redirect)) return false;
    // The engine stopped the program's load when the page began its own: begin it again, from
    // the main loop rather than inside the engine's question.
    if (!resume_source_) resume_source_ = g_idle_add(resume_cb, this);
    return true;
}

gboolean navigation_requests::forget_asked_url_cb(gpointer self) {
    auto* n = static_cast<navigation_requests*>(self);
    n->asked_url_.clear();
    n->asked_url_reset_ = 0;  // this source ends when the callback returns
    return G_SOURCE_REMOVE;
}

gboolean navigation_requests::resume_cb(gpointer self) {
    auto* n = static_cast<navigation_requests*>(self);
    n->resume_source_ = 0;  // this source ends when the callback returns
    n->load(n->order_.on_its_way());
    return G_SOURCE_REMOVE;
}

}  // namespace zuvo::fw::gtk
