#include "src/update/download_update.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers/minisign_tool.h"
#include "scripted_http.h"

namespace {

using namespace zuvo::update;
using zuvo::testing::scripted_http;

TEST(download_update, status_failures_name_code_and_phrase) {
    struct row {
        int status;
        std::string expected;
    };
    const row rows[] = {
        {404, "Download request failed with status: 404 Not Found"},
        {500, "Download request failed with status: 500 Internal Server Error"},
        {302, "Download request failed with status: 302 Found"},
        {599, "Download request failed with status: 599 <unknown status code>"},
    };
    for (const auto& r : rows) {
        scripted_http http;
        http.answers.emplace("https://h/p.exe", scripted_http::answer(r.status, "MZ"));
        update_offer offer{"2.9.0", "3.0.0", "https://h/p.exe", "c2ln", {}};
        auto downloaded = download_update(offer, http.sessions());
        ASSERT_FALSE(downloaded.ok()) << r.status;
        EXPECT_EQ(downloaded.message(), r.expected);
    }
}

TEST(download_update, verifies_what_it_fetched) {
    zuvo::testing::temp_folder folder;
    const auto key = zuvo::testing::make_minisign_key(folder, "publisher");
    const std::string package = "MZ the installer";

    update_offer offer{"2.9.0", "3.0.0", "https://h/p.exe", zuvo::testing::minisign_sign(folder, key, package, "version:3.0.0"), {}};
    offer.settings.public_key = key.public_key_text;
    offer.settings.user_agent = "updater/2.9.0";

    scripted_http http;
    http.answers.emplace("https://h/p.exe", scripted_http::answer(200, package));
    auto downloaded = download_update(offer, http.sessions());
    ASSERT_TRUE(downloaded.ok()) << downloaded.message();
    EXPECT_EQ(*downloaded, package);
    ASSERT_EQ(http.requests.size(), 1u);
    ASSERT_EQ(http.requests[0].headers.size(), 1u);
    EXPECT_EQ(http.requests[0].headers[0].name, "Accept");
    EXPECT_EQ(http.requests[0].headers[0].value, "application/octet-stream");
    EXPECT_EQ(http.requests[0].options.user_agent, "updater/2.9.0");

    // The same signature over a package changed on the way fails.
    http.answers.at("https://h/p.exe") = scripted_http::answer(200, package + "!");
    EXPECT_EQ(download_update(offer, http.sessions()).message(), "The signature verification failed");

    // No answer: the transport's error.
    http.answers.at("https://h/p.exe") = zuvo::fail("connection reset");
    EXPECT_EQ(download_update(offer, http.sessions()).message(), "connection reset");
}

}  // namespace
