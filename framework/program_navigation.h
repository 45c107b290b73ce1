#pragma once
// The order of the program's own navigations in a web view that is just starting, or that is on
// its way to a page the program asked for.
//
// A new view's first load starts its page process. Loads that supersede one another while that
// process is still starting can lose the last one when the engine swaps the page process for it
// (the first page is under the built-in scheme, a link's page on the web): the view stays white
// and sends no request. That is what a link handed over by a second copy started at the same
// instant met while the window was being set up. So until the page process has begun the first
// page (the start-up page), the program's navigation is only recorded, the last one winning;
// then it begins, and replaces the start-up page before that page has run.
//
// A page being left must not undo the program's navigation either: the start-up page, once it
// has committed, replaces itself with the planner as soon as its probe is answered. A navigation
// the page starts by itself (no user gesture, not a redirect) while the program's own is on its
// way is dropped, as browsers do with a script's navigation that would cancel one the user asked
// for.
#include <optional>
#include <string>

namespace zuvo::fw {

class program_navigation {
public:
    // The program asks for `url`: what to load now, or nothing while the first page is awaited.
    std::optional<std::string> ask(const std::string& url);

    // The first time: the page process has begun the first page (or that load failed), and what
    // was held, if anything, is handed back to load now. After that: the view committed a page
    // other than the one being left, or its main frame's load failed (not merely superseded), so
    // the navigation on its way has arrived.
    std::optional<std::string> settled();

    // A navigation of the view that the engine asks about: true when it must be refused because
    // the page started it by itself while the program's own navigation is on its way. The engine
    // stops the program's load when the page begins its own, before it asks about it, so after a
    // drop the program's navigation is begun again; that happens once per navigation, and a page
    // that goes on navigating by itself is left to it.
    bool drops(const std::string& url, bool user_gesture, bool redirect);

    // The program's navigation that has begun and not arrived yet.
    const std::optional<std::string>& on_its_way() const { return on_its_way_; }

private:
    bool first_committed_ = false;
    std::optional<std::string> held_;
    std::optional<std::string> on_its_way_;
    bool dropped_once_ = false;
};

}  // namespace zuvo::fw
