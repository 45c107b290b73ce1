/*
 * Decides what becomes of each address web content asks for: shown in the window, opened outside,
 * turned into a sign-in hand-off, or dropped. Navigations and new windows take separate paths, but
 * both send outside addresses through launch, which checks the address and then the launch limit
 * before open_externally passes it to the system. The engine's answer is a refusal whenever the
 * program acts on the address itself.
 */
#include "src/navigation/navigation_policy.h"

#include "src/config/identity.h"
#include "src/navigation/navigation_rules.h"
#include "src/navigation/planner_origin.h"
#include "src/navigation/sign_in.h"
#include "src/navigation/unopened_address_notice.h"

namespace zuvo::navigation {

namespace {

// Compares the path alone, so callers check the host with is_planner_host first.
bool is_desktop_login(const url::url& target) { return target.path() == desktop_login_path; }

fw::window* main_window(const fw::app_handle& app) { return app.get_window(config::main_window_label); }

bool may_hand_over(const std::string& url_text, const url::url& parsed) {
    return is_handed_over_scheme(parsed.scheme()) && !names_local_file(url_text, parsed);
}

// Only what would be handed over counts against the allowance.
void launch(const fw::app_handle& app, const url::url& target, const launch_request& request) {
    const std::string text = target.href();
    // The order matters: admit records the launch when it agrees, so an address that may not be
    // handed over must be turned away before it.
    if (!may_hand_over(text, target) || !request.launches.admit(request.cause, launch_limit::clock::now())) return;
    open_externally(app, text);
}

}  // namespace

bool is_planner_host(const url::url& target) { return is_planner_host_of(target, planner_origin()); }

bool is_identity_provider_host(const url::url& target) {
    const auto host = target.host();
    return host && (*host == apple_sign_in_host || *host == google_sign_in_host);
}

navigation_answer decide_navigation(const fw::app_handle& app, const url::url& target, const launch_request& request) {
    switch (classify_navigation(target, planner_origin())) {
    case navigation_outcome::in_window:
        return navigation_answer::allow;
    case navigation_outcome::sign_in:
        // The navigation is refused whether or not the hand-off starts, and also when there is no
        // main window.
        if (auto* window = main_window(app)) (void)start_sign_in_hand_off(*window);
        return navigation_answer::refuse;
    case navigation_outcome::nothing:
        return navigation_answer::refuse;
    case navigation_outcome::external:
        break;
    }
    launch(app, target, request);
    return navigation_answer::refuse;
}

fw::navigation_verdict decide_framed_navigation(const fw::app_handle& app, const url::url& target,
                                                fw::navigation_frame frame, const launch_request& request) {
    using fw::navigation_verdict;
    if (frame == fw::navigation_frame::main)
        return decide_navigation(app, target, request) == navigation_answer::allow ? navigation_verdict::allow
                                                                                   : navigation_verdict::refuse;
    const navigation_outcome outcome = classify_navigation(target, planner_origin());
    if (outcome == navigation_outcome::in_window) return navigation_verdict::allow;
    const bool web = is_web_scheme(target.scheme());
    // An embedded frame may load any web address, but other schemes are refused and never launched
    // from here.
    if (frame == fw::navigation_frame::sub) return web ? navigation_verdict::allow : navigation_verdict::refuse;
    const bool user_gesture = request.cause.user_gesture;
    // The frame is not known yet.
    if (!web) {
        if (outcome == navigation_outcome::nothing || names_local_file(target.href(), target))
            return navigation_verdict::refuse;
        // Without a gesture the frame decides: the main frame may still launch this address within
        // the limit, while a sub frame just refuses it.
        if (!user_gesture) return navigation_verdict::wait_for_frame;
        launch(app, target, request);
        return navigation_verdict::refuse;
    }
    // The hand-off's script runs with the host's gesture; taking its step here keeps the desktop
    // login out of the window, where the planner would see it requested twice.
    if (user_gesture && is_planner_host(target) && is_desktop_login(target)) {
        launch(app, target, request);
        return navigation_verdict::refuse;
    }
    // The answer depends on the frame: for a web address outside the window's own pages the main
    // frame refuses and a sub frame allows. Launching now could open a browser for mere embedded
    // content.
    return navigation_verdict::wait_for_frame;
}

void decide_new_window(const fw::app_handle& app, const url::url& target, const fw::window_features&,
                       const launch_request& request) {
    // As a browser blocks pop-ups: a page's script alone opens nothing.
    if (!request.cause.user_gesture) return;
    fw::window* window = main_window(app);
    if (!window) {
        launch(app, target, request);
    } else if (is_identity_provider_host(target)) {
        (void)start_sign_in_hand_off(*window);
    } else if (is_planner_host(target) && !is_desktop_login(target)) {
        (void)window->view().navigate(target.href());
    } else {
        // Reached by the planner's desktop login as well as by foreign addresses, so the login
        // opens outside the window.
        launch(app, target, request);
    }
}

void open_externally(const fw::app_handle& app, const std::string& url_text) {
    auto parsed = url::parse(url_text);
    // Checked again because this function can be called without going through launch; such calls
    // do not count against the launch limit.
    if (!parsed || !may_hand_over(url_text, *parsed)) return;
    if (auto opened = app.os().open_with_default_handler(url_text); !opened)
        tell_unopened_address(app.os(), *parsed, opened.message());
}

}  // namespace zuvo::navigation
