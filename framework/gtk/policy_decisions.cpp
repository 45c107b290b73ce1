/*
 * Each question from the engine becomes a navigation_request, goes to the window's on_navigation
 * hook through ask(), and comes back as use, ignore or the engine's default. A navigation action
 * usually arrives with its frame unknown, so the hook may put off its verdict and the load goes
 * on. The later entry points, for a main-frame load, a response or a failure, ask the same hook
 * again with the frame filled in. No state is kept here: the hooks, the input serial and the
 * followed navigations belong to the caller.
 */
#include "framework/gtk/policy_decisions.h"

namespace zuvo::fw::gtk {

namespace {

// Without a hook every navigation is allowed. Given a known frame, wait_for_frame never comes back
// from here, so such callers need only compare with allow.
navigation_verdict ask(const window_options& options, navigation_request request) {
    if (!options.on_navigation) return navigation_verdict::allow;
    const navigation_verdict verdict = options.on_navigation(request);
    // Once the frame is known there is nothing left to wait for.
    if (request.frame != navigation_frame::unknown && verdict == navigation_verdict::wait_for_frame)
        return navigation_verdict::refuse;
    return verdict;
}

std::string request_uri(WebKitURIRequest* request) {
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // A missing request or address becomes an empty string, as a std::string must not be built
    // from null.
    return uri ? uri : "";
}

navigation_request request_of(WebKitNavigationAction* action, std::uint64_t input_serial) {
    return {request_uri(webkit_navigation_action_get_request(action)), navigation_frame::unknown,
            webkit_navigation_action_is_user_gesture(action) != FALSE, input_serial};
}

gboolean decide_navigation_action(const window_options& options, WebKitNavigationPolicyDecision* decision,
                                  std::uint64_t input_serial, followed_navigations& followed) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    navigation_request request = request_of(action, input_serial);
    // This comes before the hook is asked: with the frame set to main, an answer of wait_for_frame
    // turns into a refusal here instead of letting the load go on.
    if (followed.claims_main_frame(request.url, request.user_gesture)) request.frame = navigation_frame::main;
    // Only refuse stops the load. wait_for_frame takes the same branch as allow, because the
    // engine must go on before it can tell the frame.
    if (ask(options, request) == navigation_verdict::refuse)
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    else
        webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
}

gboolean decide_response(const window_options& options, WebKitResponsePolicyDecision* decision) {
    const bool main_frame = webkit_response_policy_decision_is_main_frame_main_resource(decision) != FALSE;
    const navigation_request request{request_uri(webkit_response_policy_decision_get_request(decision)),
                                     main_frame ? navigation_frame::main : navigation_frame::sub, false};
    if (ask(options, request) != navigation_verdict::allow) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }
    return FALSE;  // the engine's own answer: show it, or download what it cannot show
}

}  // namespace

void ask_new_window(const window_options& options, WebKitNavigationAction* action, std::uint64_t input_serial) {
    if (options.on_new_window) options.on_new_window(request_of(action, input_serial), window_features{});
}

gboolean decide_policy(const window_options& options, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       std::uint64_t input_serial, followed_navigations& followed) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return decide_navigation_action(options, WEBKIT_NAVIGATION_POLICY_DECISION(decision), input_serial, followed);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        // No second window is ever made; the hook decides what happens instead.
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        // The engine has its answer before the hook runs, so the refusal holds whatever the hook
        // does, or if there is none.
        webkit_policy_decision_ignore(decision);
        ask_new_window(options, action, input_serial);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return decide_response(options, WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
    // A decision type not handled above is left to the engine.
    return FALSE;
}

bool refuse_main_frame_load(const window_options& options, const char* uri, std::uint64_t input_serial) {
    // Before its first load the view shows no address.
    if (!uri || !*uri) return false;
    // For example, a hook that answered wait_for_frame to the navigation action and answers it
    // again here gets refuse from ask(), so this returns true.
    return ask(options, {uri, navigation_frame::main, false, input_serial}) != navigation_verdict::allow;
}

bool take_over_failed_load(const window_options& options, const char* uri, const GError* error) {
    // A load another navigation replaced, or one a policy answer already stopped, was decided.
    if (error && (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                  g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)))
        return false;
    // A null address is still asked about, as an empty one, and so is a failure that carries no
    // error.
    return ask(options, {uri ? uri : "", navigation_frame::main, false}) != navigation_verdict::allow;
}

}  // namespace zuvo::fw::gtk
