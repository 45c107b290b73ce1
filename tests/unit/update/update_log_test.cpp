/*
 * Checks the optional log line that says why an update check offers nothing. The line goes to
 * stderr when the log variable names the update topic, and on the way a reason loses the private
 * parts of its URLs, its line breaks and whatever exceeds the length limit. The pieces are tested
 * alone first; the last test then runs a whole check against scripted HTTP answers and compares
 * the captured stderr.
 */
#include "src/update/update_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "helpers/environment_variable.h"
#include "scripted_http.h"
#include "src/update/check_for_update.h"

namespace {

using namespace zuvo::update;
using zuvo::testing::scripted_http;

// Sets ZUVO_LOG for one test and puts back what was there.
class log_variable_set {
public:
    explicit log_variable_set(const char* value) {
        // Copied into a string before the variable is set, because the pointer from getenv may no
        // longer be valid afterwards.
        if (const char* old = std::getenv(log_variable)) old_ = old;
        zuvo::testing::set_environment_variable(log_variable, value);
    }
    ~log_variable_set() {
        zuvo::testing::set_environment_variable(log_variable, old_ ? old_->c_str() : nullptr);
    }

private:
    std::optional<std::string> old_;
};

std::string stderr_of(const char* zuvo_log, std::string_view reason) {
    // Declared before the capture and alive until the return, so the variable is in place while
    // the reason is logged and put back afterwards.
    log_variable_set set(zuvo_log);
    testing::internal::CaptureStderr();
    log_update_reason(reason);
    return testing::internal::GetCapturedStderr();
}

TEST(update_log, the_topic_is_named_alone_or_in_a_list) {
    // A comma or a space separates topics, and a topic must match whole and in lower case: updates
    // and up,date do not count. Empty entries, as in ",update,", are skipped.
    const std::pair<std::string_view, bool> rows[] = {
        {"update", true},         {"update,other", true}, {"other, update", true}, {"other update", true},
        {"", false},              {"updates", false},     {"UPDATE", false},       {"up,date", false},
        {"other,", false},        {",update,", true},
    };
    for (const auto& [value, named] : rows) EXPECT_EQ(log_names_update(value), named) << '"' << value << '"';
}

TEST(update_log, lines_keep_no_user_info_query_or_fragment_of_a_url) {
    // The cut runs from the ? or # to the next space or closing quote, so the comma after key=1 is
    // dropped with it, while the quote after t=1 stays. Schemes other than https are treated
    // alike.
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"the update endpoint https://h/latest.json?token=s3cret answered 404 Not Found",
         "the update endpoint https://h/latest.json answered 404 Not Found"},
        {"https://user:pass@h:8443/p/a.zip#frag failed", "https://h:8443/p/a.zip failed"},
        {"at https://h?key=1, then https://k/x#y.", "at https://h then https://k/x"},
        {"quoted 'https://h/p?t=1' stays quoted", "quoted 'https://h/p' stays quoted"},
        {"zuvo-desktop://auth?token=abc", "zuvo-desktop://auth"},
        {"no address here: Couldn't connect to server", "no address here: Couldn't connect to server"},
        {"https://h/path/kept", "https://h/path/kept"},
    };
    for (const auto& [reason, kept] : rows) EXPECT_EQ(without_url_secrets(reason), kept) << reason;
}

TEST(update_log, one_reason_is_one_bounded_line) {
    EXPECT_EQ(update_log_line("a\nb\r\tc"), std::string(log_prefix) + "a b  c\n");
    const std::string line = update_log_line(std::string(5000, 'x'));
    EXPECT_EQ(line, std::string(log_prefix) + std::string(log_reason_limit, 'x') + "...\n");
    // A cut never splits a UTF-8 character.
    const std::string cut = update_log_line(std::string(log_reason_limit - 1, 'x') + "\xc3\xa9tape");
    // The two-byte character would start at the last allowed byte and end one past it, so both its
    // bytes are dropped and the text stops one byte short of the limit.
    EXPECT_EQ(cut, std::string(log_prefix) + std::string(log_reason_limit - 1, 'x') + "...\n");
}

TEST(update_log, written_only_when_zuvo_log_names_update) {
    EXPECT_EQ(stderr_of(nullptr, "the update check failed: x"), "");
    EXPECT_EQ(stderr_of("other", "the update check failed: x"), "");
    EXPECT_EQ(stderr_of("update", "the update check failed: x"), std::string(log_prefix) + "the update check failed: x\n");
}

TEST(update_log, the_check_says_why_it_offers_nothing) {
    update_settings settings;
    settings.current_version = "2.9.0";
    settings.target = "windows";
    settings.arch = "x86_64";
    settings.installer_kind = "nsis";
    const std::string endpoint = "https://h/latest.json?token=s3cret";
    const auto manifest = [](const char* version) {
        return std::string(R"({"version":")") + version + R"(","url":"https://h/p.exe","signature":"c2ln"})";
    };
    struct row {
        zuvo::http::response answer;
        std::string line;
    };
    const row rows[] = {
        {scripted_http::answer(503), "the update endpoint https://h/latest.json answered 503 Service Unavailable"},
        {scripted_http::answer(204), "the update endpoint https://h/latest.json offers no release (204 No Content)"},
        {scripted_http::answer(200, manifest("2.9.0")),
         "no newer release: the update endpoint offers 2.9.0, this program is 2.9.0"},
    };
    for (const auto& r : rows) {
        log_variable_set set("update");
        scripted_http http;
        // The answer is filed under the full URL, token included, as the request must still carry
        // it; only the logged text omits it.
        http.answers.emplace(endpoint, r.answer);
        settings.endpoints = {endpoint};
        testing::internal::CaptureStderr();
        (void)check_for_update(settings, http.sessions());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(log_prefix) + r.line + "\n");
    }
}

}  // namespace
