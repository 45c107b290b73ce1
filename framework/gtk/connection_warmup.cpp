#include "framework/gtk/connection_warmup.h"

namespace zuvo::fw::gtk {

void connection_warmup::start(WebKitWebView* view, const std::string& origin) {
    if (!origin.starts_with("https://") || origin.size() <= 8 || origin.find('/', 8) != std::string::npos) return;
    pending_ = origin + "/";
    webkit_web_view_load_uri(view, pending_.c_str());
}

bool connection_warmup::refuse_own(const std::string& url, WebKitPolicyDecision* decision) {
    if (pending_.empty()) return false;
    // The decisions come in the order the loads were asked for; after the first, none is ours.
    const bool own = url == pending_;
    pending_.clear();
    if (own) webkit_policy_decision_ignore(decision);
    return own;
}

}  // namespace zuvo::fw::gtk
