/*
 * Pattern text for one component is compiled here into a form that can be matched. compile()
 * tokenises it strictly, lets pattern_parser turn the tokens into parts, and derives two things
 * from those: a normalised pattern string and a flat list of pieces, in which a string is a
 * literal and an empty optional is a wildcard. match() then works on the pieces alone, by plain
 * comparison, by a left-to-right search, or with a table when the caller wants the wildcard texts.
 * Literals pass through the encoding callback during compilation, so the input to match() has to
 * be in the same canonical form.
 */
#include "support/url/pattern_parser.h"

#include "support/url/pattern_tokenizer.h"

namespace zuvo::url {
namespace {

// The standard's regular expression for an unnamed "*"; a "(.*)" group is the same wildcard.
constexpr std::string_view full_wildcard_regexp_value = ".*";

zuvo::error unsupported(std::string_view feature) {
    return zuvo::fail("unsupported URL pattern syntax: " + std::string(feature) +
                      " (only literal text and \"*\" wildcards are supported)");
}

// Parses one component's pattern string into parts, as the pattern parser of the standard does,
// stopping with an error at the first construct outside the supported subset.
class pattern_parser {
public:
    // The tokens are held by reference and must outlive the parser. compile() keeps them in a
    // local for that reason.
    pattern_parser(const std::vector<token>& tokens, encoding_callback encode, pattern_options options)
        : tokens_(tokens), encode_(encode), options_(options) {}

    zuvo::result<std::vector<pattern_part>> run();

private:
    // Moves on only when the type fits, so a failed attempt costs nothing and the next type can be
    // tried on the same token.
    const token* try_consume(token_type type) {
        if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
        return &tokens_[index_++];
    }
    // After a name, an asterisk is left alone, because there it is a modifier and not a wildcard
    // of its own.
    const token* try_consume_regexp_or_wildcard(const token* name_token) {
        const token* found = try_consume(token_type::regexp);
        if (name_token == nullptr && found == nullptr) found = try_consume(token_type::asterisk);
        return found;
    }
    // An asterisk directly after a group is a modifier too, so "**" is refused. Two wildcards in a
    // row have to be written "*(.*)".
    const token* try_consume_modifier() {
        const token* found = try_consume(token_type::other_modifier);
        return found != nullptr ? found : try_consume(token_type::asterisk);
    }
    zuvo::result<void> add_part_from_pending_fixed_value();

    const std::vector<token>& tokens_;
    encoding_callback encode_;
    pattern_options options_;
    std::size_t index_ = 0;
    // Literal text collected so far and not yet encoded. It has to be flushed before a wildcard is
    // added, or the parts would end up out of order.
    std::string pending_fixed_value_;
    std::vector<pattern_part> parts_;
};

zuvo::result<void> pattern_parser::add_part_from_pending_fixed_value() {
    if (pending_fixed_value_.empty()) return {};
    // The run is encoded as one text, so the callback sees "abc" and not three single characters.
    // An empty run adds no part.
    auto encoded = encode_(pending_fixed_value_);
    if (!encoded) return encoded.failure();
    pending_fixed_value_.clear();
    parts_.push_back(pattern_part{pattern_part::kind::fixed_text, std::move(encoded.value()), {}, {}});
    return {};
}

zuvo::result<std::vector<pattern_part>> pattern_parser::run() {
    while (index_ < tokens_.size()) {
        const token* char_token = try_consume(token_type::character);
        const token* name_token = try_consume(token_type::name);
        const token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
        if (name_token != nullptr || regexp_or_wildcard != nullptr) {
            // A group: only the unnamed full wildcard is supported.
            if (name_token != nullptr) return unsupported("named groups (\":name\")");
            if (regexp_or_wildcard->type == token_type::regexp &&
                regexp_or_wildcard->value != full_wildcard_regexp_value) {
                return unsupported("regular expression groups (\"(...)\")");
            }
            // A prefix that is not the component's prefix code point is plain text.
            std::string prefix(char_token != nullptr ? char_token->value : std::string_view());
            if (!prefix.empty() && (options_.prefix == '\0' || prefix != std::string_view(&options_.prefix, 1))) {
                pending_fixed_value_ += prefix;
                prefix.clear();
            }
            if (auto added = add_part_from_pending_fixed_value(); !added) return added.failure();
            if (try_consume_modifier() != nullptr) return unsupported("modifiers (\"?\", \"+\", \"*\") after a group");
            // The prefix is encoded on its own and stays with its wildcard part. The pending text
            // before it has already been flushed.
            auto encoded_prefix = encode_(prefix);
            if (!encoded_prefix) return encoded_prefix.failure();
            parts_.push_back(
                pattern_part{pattern_part::kind::full_wildcard, {}, std::move(encoded_prefix.value()), {}});
            continue;
        }
        // Plain and escaped characters collect into one literal.
        const token* fixed_token = char_token != nullptr ? char_token : try_consume(token_type::escaped_char);
        if (fixed_token != nullptr) {
            pending_fixed_value_ += fixed_token->value;
            continue;
        }
        if (try_consume(token_type::open) != nullptr) return unsupported("groups (\"{...}\")");
        // Nothing else can continue the literal, so it is flushed here. The only token accepted at
        // this point is the end; a stray "}" or "+" is reported as unexpected.
        if (auto added = add_part_from_pending_fixed_value(); !added) return added.failure();
        if (try_consume(token_type::end) == nullptr) return zuvo::fail("invalid URL pattern: unexpected character");
    }
    return std::move(parts_);
}

// The pattern string the standard generates from the parts (for the supported subset).
std::string generate_pattern_string(const std::vector<pattern_part>& parts, pattern_options options) {
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const pattern_part& part = parts[i];
        const pattern_part* previous = i > 0 ? &parts[i - 1] : nullptr;
        if (part.type == pattern_part::kind::fixed_text) {
            result += escape_pattern_string(part.value);
            continue;
        }
        bool needs_grouping = !part.suffix.empty() ||
                              (!part.prefix.empty() &&
                               (options.prefix == '\0' || part.prefix.size() != 1 || part.prefix[0] != options.prefix));
        // A literal ending in the prefix code point right before the wildcard would read back as
        // the wildcard's prefix: keep them apart with braces.
        if (!needs_grouping && part.prefix.empty() && previous != nullptr &&
            previous->type == pattern_part::kind::fixed_text && !previous->value.empty() && options.prefix != '\0' &&
            previous->value.back() == options.prefix) {
            needs_grouping = true;
        }
        if (needs_grouping) result += '{';
        result += escape_pattern_string(part.prefix);
        // A bare "*" straight after another wildcard would read as its modifier, so the longer
        // "(.*)" is written there. After a literal, a prefix or an opening brace, "*" is
        // unambiguous.
        if (previous == nullptr || previous->type == pattern_part::kind::fixed_text || needs_grouping ||
            !part.prefix.empty()) {
            result += '*';
        } else {
            result += "(.*)";
        }
        result += escape_pattern_string(part.suffix);
        if (needs_grouping) result += '}';
    }
    return result;
}

}  // namespace

std::string escape_pattern_string(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // "a+b" becomes "a\+b". Going byte by byte does not break UTF-8 text, because the bytes of
        // a multi-byte character are all outside ASCII.
        if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Fails when the text does not tokenise, uses syntax outside the subset, or holds a literal that
// the callback rejects.
zuvo::result<component_pattern> component_pattern::compile(std::string_view pattern, encoding_callback encode,
                                                           pattern_options options) {
    auto tokens = tokenize(pattern, tokenize_policy::strict);
    if (!tokens) return tokens.failure();
    auto parts = pattern_parser(tokens.value(), encode, options).run();
    if (!parts) return parts.failure();

    component_pattern compiled;
    compiled.pattern_string_ = generate_pattern_string(parts.value(), options);
    // Flatten to literals and wildcards, joining neighbouring literals.
    const auto add_literal = [&compiled](const std::string& text) {
        // Dropping empty text and joining neighbours keeps two rules for pieces_: no literal is
        // empty, and no two literals are adjacent.
        if (text.empty()) return;
        if (!compiled.pieces_.empty() && compiled.pieces_.back()) {
            *compiled.pieces_.back() += text;
        } else {
            compiled.pieces_.emplace_back(text);
        }
    };
    for (const pattern_part& part : parts.value()) {
        if (part.type == pattern_part::kind::fixed_text) {
            add_literal(part.value);
        } else {
            add_literal(part.prefix);
            compiled.pieces_.emplace_back(std::nullopt);
            // As long as this flag is not cleared there is at most one piece, since literals are
            // joined. match() relies on that when it compares only the first piece.
            compiled.literal_only_ = false;
            add_literal(part.suffix);
        }
    }
    return compiled;
}

// Needs at least one piece, which match() ensures by coming here only when there is a wildcard.
// For "a*b*c" and "aXbYc", the ends take "a" and "c", and "b" is then found at 2 in what lies
// between.
bool component_pattern::glob_match(std::string_view input) const {
    // Anchored literals at both ends; between wildcards, the first occurrence of each literal
    // leaves the most room for the rest, so a left-to-right search decides.
    std::size_t first = 0;
    std::size_t last = pieces_.size();
    std::size_t position = 0;
    std::size_t end = input.size();
    if (pieces_.front()) {
        if (!input.starts_with(*pieces_.front())) return false;
        position = pieces_.front()->size();
        first = 1;
    }
    if (last > first && pieces_.back()) {
        const std::string& literal = *pieces_.back();
        // The length check keeps the two end literals from sharing characters: "ab*ba" must not
        // match "aba", although that text both starts with "ab" and ends with "ba".
        if (end - position < literal.size() || !input.ends_with(literal)) return false;
        end -= literal.size();
        last -= 1;
    }
    // Cutting off the tail stops a middle literal from being found inside the text already claimed
    // by the last one. Positions still count from the start of the input.
    const std::string_view middle = input.substr(0, end);
    for (std::size_t j = first; j < last; ++j) {
        if (!pieces_[j]) continue;
        const std::size_t found = middle.find(*pieces_[j], position);
        if (found == std::string_view::npos) return false;
        position = found + pieces_[j]->size();
    }
    return true;
}

// On a match, groups receives one text per wildcard, in order, and a pattern without wildcards
// clears it. When there is no match it is left as it was.
bool component_pattern::match(std::string_view input, std::vector<std::string>* groups) const {
    if (literal_only_) {
        const bool equal = pieces_.empty() ? input.empty() : input == *pieces_.front();
        if (equal && groups != nullptr) groups->clear();
        return equal;
    }
    if (groups == nullptr) return glob_match(input);
    // reachable[j * (n + 1) + p]: pieces j.. match input[p..] entirely.
    const std::size_t m = pieces_.size();
    const std::size_t n = input.size();
    // One row per piece plus one for "no pieces left", and one column per input position plus one
    // for the end: 3 pieces and 5 characters need 4 * 6 = 24 cells.
    std::vector<char> reachable((m + 1) * (n + 1), 0);
    const auto cell = [n](std::size_t j, std::size_t p) { return j * (n + 1) + p; };
    reachable[cell(m, n)] = 1;
    // Rows are filled from the last piece backwards, because each one reads the row after it.
    for (std::size_t j = m; j-- > 0;) {
        if (pieces_[j]) {
            const std::string& literal = *pieces_[j];
            // The bound keeps the literal within the input. Positions too close to the end keep
            // their initial 0, meaning no match.
            for (std::size_t p = 0; p + literal.size() <= n; ++p) {
                reachable[cell(j, p)] =
                    reachable[cell(j + 1, p + literal.size())] && input.compare(p, literal.size(), literal) == 0;
            }
        } else {
            reachable[cell(j, n)] = reachable[cell(j + 1, n)];
            for (std::size_t p = n; p-- > 0;) {
                // The wildcard either takes nothing, and the next piece starts at p, or takes one
                // more character and stays active at p + 1. The second case reads the same row, so
                // p has to run downwards.
                reachable[cell(j, p)] = reachable[cell(j + 1, p)] || reachable[cell(j, p + 1)];
            }
        }
    }
    if (!reachable[cell(0, 0)]) return false;
    if (groups != nullptr) {
        // Each wildcard takes the longest text that still lets the rest match.
        groups->clear();
        std::size_t p = 0;
        for (std::size_t j = 0; j < m; ++j) {
            if (pieces_[j]) {
                p += pieces_[j]->size();
                continue;
            }
            // q cannot drop below p: the current cell is reachable, so some position from p on
            // lets the remaining pieces match. For "*-*" and "a-b-c", the first wildcard stops at
            // q = 3 and takes "a-b", and the second takes "c".
            std::size_t q = n;
            while (!reachable[cell(j + 1, q)]) --q;
            groups->emplace_back(input.substr(p, q - p));
            p = q;
        }
    }
    return true;
}

}  // namespace zuvo::url
