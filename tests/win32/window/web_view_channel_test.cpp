// The command channel of the Windows web view: a top document's call is judged by the grants
// against the address the engine says sent it, and the answer goes back to that document with the
// call's id. Frames get no channel at all.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "build_settings.h"
#include "standin_program.h"

namespace zuvo::testing {
namespace {

const std::string planner = build::desktop_origin;

// The args are an empty object, so the verdict rests on page and command alone. For "c7" and "x"
// the text is {"args":{},"cmd":"x","id":"c7"}, since the library sorts keys.
std::string call_text(const std::string& id, const std::string& command) {
    return nlohmann::json{{"id", id}, {"cmd", command}, {"args", nlohmann::json::object()}}.dump();
}

// The answers the program posted since `from`, read as JSON.
std::vector<nlohmann::json> answers_since(std::size_t from) {
    std::vector<nlohmann::json> answers;
    const auto posted = standin::posted_messages();
    for (std::size_t i = from; i < posted.size(); ++i) {
        // An answer must go out as JSON and to frame 0, the main frame.
        EXPECT_TRUE(posted[i].json);
        EXPECT_EQ(posted[i].frame_id, 0);
        // With exceptions off, text that does not parse becomes a discarded value and still counts
        // as an answer.
        answers.push_back(nlohmann::json::parse(posted[i].text, nullptr, false));
    }
    return answers;
}

struct channel_row {
    std::string page;
    std::string command;
    // Decides both the expected ok flag and whether the answer carries a value or an error.
    bool allowed;
    bool maximizes;  // what the call does to the window
};

TEST(web_view_channel, judges_each_call_by_the_sending_document_and_answers_it_by_id) {
    const std::string drag = "plugin:window|start_dragging";
    const std::string toggle = "plugin:window|internal_toggle_maximize";
    const std::vector<channel_row> rows = {
        {"http://shell.localhost/index.html", drag, true, false},
        {"http://shell.localhost/index.html", toggle, true, true},
        {"http://shell.localhost/index.html", "plugin:opener|open_url", false, false},
        {"http://shell.localhost/index.html", "plugin:process|exit", false, false},
        {planner + "/trips", drag, true, false},
        {planner + "/trips", "plugin:window-state|save_window_state", false, false},
        {planner + "/trips", "plugin:updater|download_and_install", false, false},
        {std::string(build::qa_origin) + "/", toggle, true, true},
        // The loopback name at another port, or over https, is no local page.
        {"http://shell.localhost:8080/index.html", drag, false, false},
        {"https://shell.localhost/index.html", toggle, false, false},
        {"http://" + planner.substr(planner.find("://") + 3) + "/trips", drag, false, false},
        {"data:text/html,hi", drag, false, false},
        {"about:blank", drag, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page + " " + row.command);
        // A new program for each row, because a toggle that was allowed leaves the window
        // maximized and the rows after it would start from that state.
        standin_program program;
        const std::size_t before = standin::posted_messages().size();
        // True is expected for refused commands too, so it says the message was taken, not that it
        // was granted.
        EXPECT_TRUE(standin::post_web_message(row.page, call_text("c7", row.command)));
        standin::pump();
        const auto answers = answers_since(before);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0]["id"], "c7");
        EXPECT_EQ(answers[0]["ok"], row.allowed);
        if (row.allowed)
            EXPECT_TRUE(answers[0].contains("value"));
        else
            EXPECT_EQ(answers[0]["error"], "Command " + row.command + " not allowed by ACL");
        EXPECT_EQ(::IsZoomed(program.main()->handle()) != FALSE, row.maximizes);
    }
}

TEST(web_view_channel, a_frame_gets_no_channel_whatever_its_address) {
    standin_program program;
    show_page(planner + "/trips");
    const int frame = standin::create_frame("embedded", 0);
    const std::size_t before = standin::posted_messages().size();
    // The shell address may toggle from the main frame, as the table above shows, so silence here
    // comes from the sender being a frame. Two toggles would cancel out, which is why the answers
    // are checked as well as the window.
    for (const std::string& document : {planner + "/trips", std::string("http://shell.localhost/index.html")})
        (void)standin::post_web_message(document, call_text("f1", "plugin:window|internal_toggle_maximize"), frame);
    standin::pump();
    EXPECT_TRUE(answers_since(before).empty());
    EXPECT_FALSE(::IsZoomed(program.main()->handle()));
}

TEST(web_view_channel, a_message_that_is_no_call_gets_no_answer_and_a_nameless_call_is_refused) {
    standin_program program;
    const std::string page = "http://shell.localhost/index.html";
    const std::size_t before = standin::posted_messages().size();
    // The first three are valid JSON but no objects. The others name a command this page is
    // granted, but have no id, a number as id, or an id of 200 characters.
    for (const std::string& message :
         {std::string("\"internal_toggle_maximize\""), std::string("42"), std::string("null"),
          std::string(R"({"cmd":"plugin:window|internal_toggle_maximize"})"),
          std::string(R"({"id":7,"cmd":"plugin:window|internal_toggle_maximize"})"),
          R"({"id":")" + std::string(200, 'x') + R"(","cmd":"plugin:window|internal_toggle_maximize"})"})
        EXPECT_TRUE(standin::post_web_message(page, message)) << message;
    standin::pump();
    EXPECT_TRUE(answers_since(before).empty());
    EXPECT_FALSE(::IsZoomed(program.main()->handle()));
    // The id is usable here, so the call is answered with a refusal although its command is a
    // number.
    EXPECT_TRUE(standin::post_web_message(page, R"({"id":"n1","cmd":42,"args":[1,2]})"));
    standin::pump();
    // Still counted from the start, so a single answer also shows that none of the earlier
    // messages was answered late.
    const auto answers = answers_since(before);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["id"], "n1");
    EXPECT_EQ(answers[0]["ok"], false);
}

}  // namespace
}  // namespace zuvo::testing
