#pragma once
// A fuzzer's check beyond "no crash": a failed one prints what broke (and the input, where given)
// and aborts, which libFuzzer reports as a crash with the input saved.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zuvo::fuzzing {

inline void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

inline void require(bool condition, const char* what, std::string_view input) {
    if (condition) return;
    std::fprintf(stderr, "%s\ninput: %.*s\n", what, static_cast<int>(input.size()), input.data());
    std::abort();
}

}  // namespace zuvo::fuzzing
