/*
 * Serves a package from disk in place of a download: the factory keeps the path, and each session
 * it makes reads the whole file again on every get and returns it with status 200, whatever the
 * URL.
 */
#include "tools/release-check/local_package_session.h"

#include <fstream>
#include <sstream>

namespace zuvo::release_check {
namespace {

class local_package_session final : public update::http_session {
public:
    explicit local_package_session(std::filesystem::path file) : file_(std::move(file)) {}

    result<http::response> get(const std::string&, const http::get_options&) override {
        std::ifstream in(file_, std::ios::binary);
        // An unreadable file is a failed request, not a response with an error status.
        if (!in) return fail("cannot read " + file_.string());
        std::ostringstream content;
        content << in.rdbuf();
        http::response answer;
        answer.status = 200;
        answer.reason = "OK";
        answer.body = content.str();
        return answer;
    }

private:
    std::filesystem::path file_;
};

}  // namespace

update::session_factory local_package_sessions(std::filesystem::path package_file) {
    return [package_file = std::move(package_file)](
               const http::client_options&) -> result<std::unique_ptr<update::http_session>> {
        // The captured path is copied, not moved, so the factory can be called again.
        return std::unique_ptr<update::http_session>(std::make_unique<local_package_session>(package_file));
    };
}

}  // namespace zuvo::release_check
