#include "framework/program_navigation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using zuvo::fw::program_navigation;

// One step of a view's life: the program asks for a page, a load settles, or the engine asks
// about a navigation; `expect` is what the step hands back (an address to load, or "drop" /
// "allow" for a question).
struct step {
    enum { ask, settle, question, gesture, redirect } kind;
    std::string url;
    std::optional<std::string> expect;
};

std::optional<std::string> run(program_navigation& order, const step& s) {
    switch (s.kind) {
    case step::ask: return order.ask(s.url);
    case step::settle: return order.settled();
    case step::question:
    case step::gesture:
    case step::redirect:
        return order.drops(s.url, s.kind == step::gesture, s.kind == step::redirect) ? "drop" : "allow";
    }
    return std::nullopt;
}

struct story {
    const char* name;
    std::vector<step> steps;
};

TEST(program_navigation, holds_the_last_link_until_the_first_page_and_keeps_it_from_the_page_being_left) {
    const std::vector<story> stories = {
        {"two links during set-up: the last one loads once the start-up page has begun",
         {{step::ask, "https://p/a", std::nullopt},
          {step::ask, "https://p/b", std::nullopt},
          {step::settle, "", "https://p/b"},
          // the start-up page's own replace with the planner, had it committed after all
          {step::question, "https://p/dashboard", "drop"},
          {step::question, "https://p/b", "allow"},
          {step::settle, "", std::nullopt},
          // once there, the page navigates as it likes
          {step::question, "https://p/dashboard", "allow"}}},
        {"no link: the start-up page goes on by itself",
         {{step::settle, "", std::nullopt}, {step::question, "https://p/dashboard", "allow"}}},
        {"a link after the first page loads at once",
         {{step::settle, "", std::nullopt},
          {step::ask, "https://p/c", "https://p/c"},
          {step::question, "https://p/other", "drop"},
          // the user's own click and the server's redirect are not the page acting by itself
          {step::gesture, "https://p/clicked", "allow"},
          {step::redirect, "https://p/login", "allow"},
          {step::settle, "", std::nullopt},
          {step::question, "https://p/other", "allow"}}},
        {"a page that goes on navigating by itself is left to it after one drop",
         {{step::settle, "", std::nullopt},
          {step::ask, "https://p/c", "https://p/c"},
          {step::question, "https://p/x", "drop"},
          {step::question, "https://p/y", "allow"},
          {step::question, "https://p/z", "allow"}}},
        {"a first page that fails still lets the held link go",
         {{step::ask, "https://p/a", std::nullopt}, {step::settle, "", "https://p/a"}, {step::settle, "", std::nullopt}}},
    };
    for (const auto& s : stories) {
        program_navigation order;
        for (std::size_t i = 0; i < s.steps.size(); ++i)
            EXPECT_EQ(run(order, s.steps[i]), s.steps[i].expect) << s.name << ", step " << i + 1;
    }
}

}  // namespace
