#pragma once
// Addresses and whether each names a loopback host, for the tests of both HTTPS clients: the test
// certificate is trusted for exactly these.
#include <string>
#include <vector>

namespace zuvo::testing {

struct loopback_case {
    std::string url;
    bool loopback;
};

inline const std::vector<loopback_case> loopback_cases = {
    {"https://localhost:8443/x", true},    {"https://LOCALHOST/", true},     {"https://127.0.0.1/", true},
    {"https://127.10.20.30:1/", true},     {"https://[::1]:8443/", true},    {"https://127.0.0.256/", false},
    {"https://localhost.example/", false}, {"https://example.com/", false}, {"https://128.0.0.1/", false},
    {"https://127.1/", true},  // short IPv4 form of 127.0.0.1
};

}  // namespace zuvo::testing
