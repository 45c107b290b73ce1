#pragma once
// The order of the program's own navigations in a web view that is just starting, or that is on
// its way to a page the program asked for.
//
// A new view's first load starts its page process. Loads that supersede one another while that
// process is starting, before anything has committed, can lose the last one when the engine
// swaps the page process for it (the first page is under the built-in scheme, a link's page on
// the web): the view stays white and sends no request. That is what a link handed over by a
// second copy started at the same instant met while the window was being set up. So until the
// first page has committed, the program's navigation is only recorded, the last one winning,
// and it begins once that page is there.
//
// The page being left must then not undo it: the start-up page replaces itself with the planner
// as soon as its probe is answered, a moment after it commits. A navigation the page starts by
// itself (no user gesture, not a redirect) while the program's own is on its way is dropped, as
// browsers do with a script's navigation that would cancel one the user asked for.
#include <optional>
#include <string>

namespace zuvo::fw {

class program_navigation {
public:
    // The program asks for `url`: what to load now, or nothing while the first page is awaited.
    std::optional<std::string> ask(const std::string& url);

    // The view committed a page, or its main frame's load failed (not merely superseded): the
    // navigation on its way has arrived. At the first, what was held, if anything, is handed
    // back to load now.
    std::optional<std::string> settled();

    // A navigation of the view that the engine asks about: true when it must be refused because
    // the page started it by itself while the program's own navigation is on its way.
    // The engine stops the program's load when the page begins its own, before it asks about it:
    // after a drop the program's navigation is begun again.
    bool drops(const std::string& url, bool user_gesture, bool redirect) const;

    // The program's navigation that has begun and not arrived yet.
    const std::optional<std::string>& on_its_way() const { return on_its_way_; }

private:
    bool first_committed_ = false;
    std::optional<std::string> held_;
    std::optional<std::string> on_its_way_;
};

}  // namespace zuvo::fw
