/*
 * Splits a pattern string into tokens in one left-to-right pass, and supplies the UTF-8 decoding
 * and the name test that the pass relies on. run() reads the code point at index_, and its switch
 * either adds a token at once or hands over to tokenize_name or tokenize_regexp. Adding a token
 * moves index_ past it, so the loop resumes where the token ended. A tokenizer serves a single
 * run, since run() gives its token vector away.
 */
#include "support/url/pattern_tokenizer.h"

#include <unicode/uchar.h>

namespace zuvo::url {

char32_t next_code_point(std::string_view text, std::size_t& index) noexcept {
    const auto lead = static_cast<unsigned char>(text[index++]);
    // The first byte is read without a bounds test, so the caller must ensure that index is below
    // text.size().
    if (lead < 0x80) return lead;
    int continuation = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    // The mask keeps the payload bits of the lead byte. For E2 82 AC there are two continuation
    // bytes, the mask is 0x0F, and the value grows from 0x2 to 0x82 to 0x20AC.
    char32_t code_point = lead & (0x3F >> continuation);
    // The size test ends a sequence cut short by the end of the text with the bits read so far.
    while (continuation-- > 0 && index < text.size()) {
        code_point = (code_point << 6) | (static_cast<unsigned char>(text[index++]) & 0x3F);
    }
    return code_point;
}

bool is_valid_name_code_point(char32_t code_point, bool first) noexcept {
    if (code_point == '$' || code_point == '_') return true;
    // Digits continue a name but do not start one, so ":1" is not a name token.
    if (first) return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_ID_START);
    // The zero-width non-joiner and joiner are accepted only after the first code point.
    if (code_point == 0x200C || code_point == 0x200D) return true;
    return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_ID_CONTINUE);
}

namespace {

// The tokenizer's state: `index` is where the current token starts, `next_index` is past the
// code point last read.
class tokenizer {
public:
    tokenizer(std::string_view input, tokenize_policy policy) : input_(input), policy_(policy) {}

    zuvo::result<std::vector<token>> run();

private:
    void get_next_code_point() { code_point_ = next_code_point(input_, next_index_); }
    void seek_and_get_next_code_point(std::size_t at) {
        next_index_ = at;
        get_next_code_point();
    }
    void add_token(token_type type, std::size_t next_position, std::size_t value_position, std::size_t value_length) {
        // The token records index_ as its start before index_ moves. The value may cover less than
        // the token, as when a name leaves out its ":".
        tokens_.push_back(token{type, index_, input_.substr(value_position, value_length)});
        index_ = next_position;
    }
    void add_token_with_default_length(token_type type, std::size_t next_position, std::size_t value_position) {
        add_token(type, next_position, value_position, next_position - value_position);
    }
    void add_token_with_default_position_and_length(token_type type) {
        // The code point just read spans index_ to next_index_, so a multi-byte character stays
        // whole.
        add_token_with_default_length(type, next_index_, index_);
    }
    // Strict: the whole tokenization fails. Lenient: the offending text becomes invalid_char.
    bool tokenizing_error(std::size_t next_position, std::size_t value_position) {
        // False makes run() fail. True means the error was recorded and index_ moved on, so
        // scanning continues.
        if (policy_ == tokenize_policy::strict) return false;
        add_token_with_default_length(token_type::invalid_char, next_position, value_position);
        return true;
    }
    bool tokenize_name();
    bool tokenize_regexp();

    std::string_view input_;
    tokenize_policy policy_;
    std::vector<token> tokens_;
    std::size_t index_ = 0;
    std::size_t next_index_ = 0;
    char32_t code_point_ = 0;
};

// ":" and the longest run of name code points after it.
bool tokenizer::tokenize_name() {
    std::size_t name_position = next_index_;
    const std::size_t name_start = name_position;
    while (name_position < input_.size()) {
        seek_and_get_next_code_point(name_position);
        // Leaves name_position before the code point that ended the name, so run() reads that one
        // again. In ":id/x" the value is "id" and the next token starts at "/".
        if (!is_valid_name_code_point(code_point_, name_position == name_start)) break;
        name_position = next_index_;
    }
    if (name_position <= name_start) return tokenizing_error(name_start, index_);
    add_token_with_default_length(token_type::name, name_position, name_start);
    return true;
}

// "(" up to its balancing ")": ASCII only, not starting with "?", inner groups non-capturing.
bool tokenizer::tokenize_regexp() {
    // The opening "(" has already been read by run(), hence a depth of one.
    int depth = 1;
    std::size_t regexp_position = next_index_;
    const std::size_t regexp_start = regexp_position;
    while (regexp_position < input_.size()) {
        seek_and_get_next_code_point(regexp_position);
        // Under the lenient policy, each error here marks just the "(" as invalid, and run() then
        // tokenizes the text after it afresh.
        if (code_point_ >= 0x80) return tokenizing_error(regexp_start, index_);
        if (regexp_position == regexp_start && code_point_ == '?') return tokenizing_error(regexp_start, index_);
        if (code_point_ == '\\') {
            if (regexp_position == input_.size() - 1) return tokenizing_error(regexp_start, index_);
            // Consumes the escaped code point here, so "\)" does not close a group.
            get_next_code_point();
            if (code_point_ >= 0x80) return tokenizing_error(regexp_start, index_);
            regexp_position = next_index_;
            continue;
        }
        if (code_point_ == ')') {
            if (--depth == 0) {
                regexp_position = next_index_;
                break;
            }
        } else if (code_point_ == '(') {
            ++depth;
            if (regexp_position == input_.size() - 1) return tokenizing_error(regexp_start, index_);
            const std::size_t temporary_position = next_index_;
            get_next_code_point();
            if (code_point_ != '?') return tokenizing_error(regexp_start, index_);
            // Rewinds after the peek, so that the "?" is read again as ordinary content in the
            // next round.
            next_index_ = temporary_position;
        }
        regexp_position = next_index_;
    }
    if (depth != 0) return tokenizing_error(regexp_start, index_);
    // Takes off the closing ")": for "(ab)" at offset 0 the start is 1, the position is 4 and the
    // length is 2.
    const std::size_t regexp_length = regexp_position - regexp_start - 1;
    if (regexp_length == 0) return tokenizing_error(regexp_start, index_);
    add_token(token_type::regexp, regexp_position, regexp_start, regexp_length);
    return true;
}

zuvo::result<std::vector<token>> tokenizer::run() {
    // Every branch either moves index_ forward or clears ok, so the loop ends.
    while (index_ < input_.size()) {
        seek_and_get_next_code_point(index_);
        bool ok = true;
        switch (code_point_) {
            case '*': add_token_with_default_position_and_length(token_type::asterisk); break;
            case '+':
            case '?': add_token_with_default_position_and_length(token_type::other_modifier); break;
            case '\\':
                // A backslash escapes the next code point; a trailing one is an error.
                if (index_ == input_.size() - 1) {
                    ok = tokenizing_error(next_index_, index_);
                } else {
                    const std::size_t escaped_index = next_index_;
                    get_next_code_point();
                    // The value leaves out the backslash while the token starts at it: "\*" at
                    // offset 0 has index 0 and value "*".
                    add_token_with_default_length(token_type::escaped_char, next_index_, escaped_index);
                }
                break;
            case '{': add_token_with_default_position_and_length(token_type::open); break;
            case '}': add_token_with_default_position_and_length(token_type::close); break;
            case ':': ok = tokenize_name(); break;
            case '(': ok = tokenize_regexp(); break;
            default: add_token_with_default_position_and_length(token_type::character); break;
        }
        if (!ok) return zuvo::fail("invalid URL pattern: cannot tokenize \"" + std::string(input_) + "\"");
    }
    // A successful result closes with this empty token, even for an empty input.
    add_token_with_default_length(token_type::end, index_, index_);
    return std::move(tokens_);
}

}  // namespace

zuvo::result<std::vector<token>> tokenize(std::string_view input, tokenize_policy policy) {
    return tokenizer(input, policy).run();
}

}  // namespace zuvo::url
