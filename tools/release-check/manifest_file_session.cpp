/*
 * Lets the update check read its manifest from disk while other requests still use the network.
 * The factory first makes a network session and wraps it, and get then chooses by the URL's
 * scheme. The path inside a file: URL is not decoded: any such URL is answered from the one file
 * given to the factory. manifest_file_url supplies a URL that takes this branch.
 */
#include "tools/release-check/manifest_file_session.h"

#include <fstream>
#include <limits>

namespace zuvo::release_check {
namespace {

bool is_file_url(const std::string& url) { return url.starts_with("file:"); }

class manifest_file_session final : public update::http_session {
public:
    manifest_file_session(std::filesystem::path manifest_file, std::unique_ptr<update::http_session> network)
        : manifest_file_(std::move(manifest_file)), network_(std::move(network)) {}

    result<http::response> get(const std::string& url, const http::get_options& options) override {
        if (!is_file_url(url)) return network_->get(url, options);
        std::ifstream in(manifest_file_, std::ios::binary);
        if (!in) return fail("cannot read " + manifest_file_.string());
        http::response answer;
        answer.status = 200;
        answer.reason = "OK";
        // Read as the network body would be: no further than the limit (a FIFO or a device never ends).
        const std::size_t limit = options.max_body_bytes.value_or(std::numeric_limits<std::size_t>::max() - 1);
        char chunk[64 * 1024];
        // The last read usually comes up short and fails, yet still delivers bytes, hence the
        // gcount test. A file of 100000 bytes arrives as 65536 and then 34464.
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
            const auto got = static_cast<std::size_t>(in.gcount());
            // The body never exceeds the limit, so the subtraction cannot wrap, whereas adding got
            // to the size could. Exactly reaching the limit is allowed.
            if (got > limit - answer.body.size()) {
                answer.body.clear();
                answer.body_error = "error decoding response body: " + manifest_file_.string() + " exceeds the limit of " +
                                    std::to_string(limit) + " bytes";
                return answer;
            }
            answer.body.append(chunk, got);
        }
        return answer;
    }

private:
    std::filesystem::path manifest_file_;
    std::unique_ptr<update::http_session> network_;
};

bool is_plain_path_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string manifest_file_url(const std::filesystem::path& manifest_file) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : std::filesystem::absolute(manifest_file).string()) {
        if (is_plain_path_byte(c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0x0F];
        }
    }
    return url;
}

update::session_factory manifest_file_sessions(std::filesystem::path manifest_file, update::session_factory network) {
    return [manifest_file = std::move(manifest_file),
            network = std::move(network)](const http::client_options& options) -> result<std::unique_ptr<update::http_session>> {
        auto made = network(options);
        // If no network session can be made, its failure is passed on, even when only the file
        // would be read.
        if (!made) return made.failure();
        return std::unique_ptr<update::http_session>(
            std::make_unique<manifest_file_session>(manifest_file, std::move(*made)));
    };
}

}  // namespace zuvo::release_check
