#pragma once
// A stand-in for the network: each URL answers as the test scripted it, and every request made is
// recorded with the client options it was made with.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/update/http_session.h"

namespace zuvo::testing {

struct recorded_request {
    std::string url;
    std::vector<http::header> headers;
    http::client_options options;
};

struct scripted_http {
    // URL to its answer: a response, or an error for "no answer".
    std::map<std::string, result<http::response>> answers;
    std::vector<recorded_request> requests;
    std::optional<std::string> setup_failure;

    update::session_factory sessions() {
        return [this](const http::client_options& options) -> result<std::unique_ptr<update::http_session>> {
            if (setup_failure) return fail(*setup_failure);
            return std::unique_ptr<update::http_session>(std::make_unique<session>(*this, options));
        };
    }

    static http::response answer(int status, std::string body = {}) {
        http::response r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }

private:
    struct session final : update::http_session {
        session(scripted_http& owner, http::client_options options) : owner_(owner), options_(std::move(options)) {}
        result<http::response> get(const std::string& url, const http::get_options& options) override {
            owner_.requests.push_back({url, options.headers, options_});
            const auto found = owner_.answers.find(url);
            if (found == owner_.answers.end()) return fail("error sending request for url (" + url + "): unscripted");
            return found->second;
        }
        scripted_http& owner_;
        http::client_options options_;
    };
};

}  // namespace zuvo::testing
