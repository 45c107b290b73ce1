#include "support/http/reason_phrase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(reason_phrase, standard_phrases_and_unknown_codes) {
    struct row {
        int status;
        std::string phrase;
    };
    const row rows[] = {
        {200, "OK"}, {204, "No Content"}, {301, "Moved Permanently"}, {404, "Not Found"},
        {418, "I'm a teapot"}, {500, "Internal Server Error"}, {503, "Service Unavailable"},
        {0, "<unknown status code>"}, {299, "<unknown status code>"}, {599, "<unknown status code>"},
        {1000, "<unknown status code>"},
    };
    for (const auto& r : rows) EXPECT_EQ(zuvo::http::reason_phrase(r.status), r.phrase) << r.status;
}

}  // namespace
