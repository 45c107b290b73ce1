#pragma once
// The URL pattern tokenizer: splits a pattern string into the tokens the pattern parser and the
// constructor-string parser work on.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace zuvo::url {

enum class token_type : std::uint8_t {
    open,            // {
    close,           // }
    regexp,          // (...)
    name,            // :name
    character,       // any other code point
    escaped_char,    // \x
    other_modifier,  // ? or +
    asterisk,        // *
    end,
    invalid_char,  // where the lenient policy met an error
};

struct token {
    token_type type;
    std::size_t index;       // byte offset of the token in the input
    std::string_view value;  // a view into the input
};

// Strict fails on the first error; lenient turns each error into an invalid_char token.
enum class tokenize_policy : std::uint8_t { strict, lenient };

// `input` must be well-formed UTF-8 and outlive the tokens.
zuvo::result<std::vector<token>> tokenize(std::string_view input, tokenize_policy policy);

// Decodes the code point at `index` of well-formed UTF-8 and moves `index` past it.
char32_t next_code_point(std::string_view text, std::size_t& index) noexcept;

// A code point that may start (`first`) or continue a group name.
bool is_valid_name_code_point(char32_t code_point, bool first) noexcept;

}  // namespace zuvo::url
