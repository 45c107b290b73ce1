/*
 * A state machine cuts a one-string URL pattern into component texts. The input is tokenised
 * leniently, then run() walks the tokens and, at each delimiter that counts in the current state,
 * change_state() stores the text since component_start_ and moves on. Some states only look ahead:
 * once they know what the text is, the walk rewinds to component_start_ and reads the same tokens
 * again in a more exact state. The three counters component_start_, token_index_ and
 * token_increment_ drive all of this, and they count tokens, not characters.
 */
#include "support/url/pattern_constructor_string.h"

#include <vector>

#include "support/url/pattern_canonicalize.h"
#include "support/url/pattern_parser.h"
#include "support/url/pattern_tokenizer.h"

namespace zuvo::url {
namespace {

// init, authority and done own no text of their own. In init it is still open whether the string
// has a protocol, and in authority whether user information comes before the host.
enum class parser_state { init, protocol, authority, username, password, hostname, port, pathname, search, hash, done };

// The protocol is itself a pattern, so it is tried against the scheme names rather than compared
// with them: "http*" counts as special because it matches "http".
bool protocol_component_matches_a_special_scheme(const component_pattern& protocol) {
    for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
        if (protocol.match(scheme)) return true;
    }
    return false;
}

// The constructor-string parser: walks the lenient token list, noting where each component
// starts and storing its text when the next one begins.
class constructor_string_parser {
public:
    // input is kept as a view, so the caller's text has to outlive the parser. The token list must
    // not be empty, because safe_token falls back on its last element.
    explicit constructor_string_parser(std::string_view input, std::vector<token> tokens)
        : input_(input), tokens_(std::move(tokens)) {}

    zuvo::result<url_pattern_init> run();

private:
    // Looking ahead may run past the list, and then the last token is returned. For "a:" the test
    // for two slashes reads the end token twice and simply fails.
    const token& safe_token(std::size_t index) const {
        return index < tokens_.size() ? tokens_[index] : tokens_.back();
    }
    // A plain, escaped or invalid character with this value: never a pattern-syntax character.
    bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
        const token& t = safe_token(index);
        if (t.value != value) return false;
        return t.type == token_type::character || t.type == token_type::escaped_char ||
               t.type == token_type::invalid_char;
    }
    bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index_, ":"); }
    bool next_is_authority_slashes() const {
        return is_non_special_pattern_char(token_index_ + 1, "/") && is_non_special_pattern_char(token_index_ + 2, "/");
    }
    bool is_identity_terminator() const { return is_non_special_pattern_char(token_index_, "@"); }
    bool is_password_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
    bool is_port_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
    bool is_pathname_start() const { return is_non_special_pattern_char(token_index_, "/"); }
    bool is_search_prefix() const;
    bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, "#"); }
    bool is_group_open() const { return tokens_[token_index_].type == token_type::open; }
    bool is_group_close() const { return tokens_[token_index_].type == token_type::close; }
    bool is_ipv6_open() const { return is_non_special_pattern_char(token_index_, "["); }
    bool is_ipv6_close() const { return is_non_special_pattern_char(token_index_, "]"); }

    std::string make_component_string() const {
        const std::size_t start = safe_token(component_start_).index;
        return std::string(input_.substr(start, tokens_[token_index_].index - start));
    }
    std::optional<std::string>& field(parser_state state);
    void change_state(parser_state new_state, std::size_t skip);
    // The zero increment matters: run() adds token_increment_ after each step, and a 1 here would
    // skip the first token of the component.
    void rewind() {
        token_index_ = component_start_;
        token_increment_ = 0;
    }
    void rewind_and_set_state(parser_state state) {
        rewind();
        state_ = state;
    }
    zuvo::result<void> compute_protocol_matches_a_special_scheme();

    std::string_view input_;
    std::vector<token> tokens_;
    url_pattern_init result_;
    // Token at which the current component begins. It moves only in change_state, which is what
    // makes rewinding possible.
    std::size_t component_start_ = 0;
    std::size_t token_index_ = 0;
    // How far run() advances after the current token. It is set to 1 for each token and to 0 by
    // change_state and rewind, which have already placed token_index_.
    std::size_t token_increment_ = 1;
    int group_depth_ = 0;
    // Above zero inside "[...]" of a hostname, where ":" belongs to the address and does not start
    // a port.
    int hostname_ipv6_bracket_depth_ = 0;
    bool protocol_matches_a_special_scheme_ = false;
    parser_state state_ = parser_state::init;
};

// "?" starts the search unless it is a modifier of the group or wildcard right before it.
bool constructor_string_parser::is_search_prefix() const {
    if (is_non_special_pattern_char(token_index_, "?")) return true;
    if (tokens_[token_index_].value != "?") return false;
    if (token_index_ == 0) return true;
    const token_type previous = safe_token(token_index_ - 1).type;
    return previous != token_type::name && previous != token_type::regexp && previous != token_type::close &&
           previous != token_type::asterisk;
}

std::optional<std::string>& constructor_string_parser::field(parser_state state) {
    switch (state) {
        case parser_state::protocol: return result_.protocol;
        case parser_state::username: return result_.username;
        case parser_state::password: return result_.password;
        case parser_state::hostname: return result_.hostname;
        case parser_state::port: return result_.port;
        case parser_state::pathname: return result_.pathname;
        case parser_state::search: return result_.search;
        case parser_state::hash: return result_.hash;
        default: return result_.base_url;  // never used for init, authority and done
    }
}

// Ends the current component and starts new_state, passing over skip delimiter tokens: 3 for
// "://", 1 for ":", "@", "?" or "#", and 0 for the "/" that belongs to the pathname itself. The
// old text has to be stored before token_index_ moves, because make_component_string reads up to
// that index.
void constructor_string_parser::change_state(parser_state new_state, std::size_t skip) {
    using s = parser_state;
    if (state_ != s::init && state_ != s::authority && state_ != s::done) field(state_) = make_component_string();
    if (state_ != s::init && new_state != s::done) {
        const bool before_hostname =
            state_ == s::protocol || state_ == s::authority || state_ == s::username || state_ == s::password;
        const bool before_pathname = before_hostname || state_ == s::hostname || state_ == s::port;
        // Skipping over a component that must be there gives it its empty form.
        if (before_hostname &&
            (new_state == s::port || new_state == s::pathname || new_state == s::search || new_state == s::hash) &&
            !result_.hostname) {
            result_.hostname = "";
        }
        if (before_pathname && (new_state == s::search || new_state == s::hash) && !result_.pathname) {
            result_.pathname = protocol_matches_a_special_scheme_ ? "/" : "";
        }
        if ((before_pathname || state_ == s::pathname) && new_state == s::hash && !result_.search) result_.search = "";
    }
    state_ = new_state;
    token_index_ += skip;
    component_start_ = token_index_;
    token_increment_ = 0;
}

// Call this while the cursor is on the ":" that ends the protocol and before change_state, since
// it compiles the text between component_start_ and the cursor. A protocol that does not compile
// fails the whole parse.
zuvo::result<void> constructor_string_parser::compute_protocol_matches_a_special_scheme() {
    auto protocol = component_pattern::compile(make_component_string(), canonicalize_protocol, default_pattern_options);
    if (!protocol) return protocol.failure();
    if (protocol_component_matches_a_special_scheme(protocol.value())) protocol_matches_a_special_scheme_ = true;
    return {};
}

zuvo::result<url_pattern_init> constructor_string_parser::run() {
    using s = parser_state;
    while (token_index_ < tokens_.size()) {
        token_increment_ = 1;
        if (tokens_[token_index_].type == token_type::end) {
            // At the end: a string without ":" was relative (a pathname, or a search or hash).
            if (state_ == s::init) {
                // With no protocol found, the first token decides what the string is, and the walk
                // starts over from there: "#x" becomes the hash "x", and "a/b" a pathname. Since
                // the state is still init, change_state stores no text and fills in no defaults.
                rewind();
                if (is_hash_prefix()) change_state(s::hash, 1);
                else if (is_search_prefix()) change_state(s::search, 1);
                else change_state(s::pathname, 0);
                token_index_ += token_increment_;
                continue;
            }
            if (state_ == s::authority) {
                rewind_and_set_state(s::hostname);
                token_index_ += token_increment_;
                continue;
            }
            change_state(s::done, 0);
            break;
        }
        // Inside "{...}" nothing starts a new component.
        if (is_group_open()) {
            ++group_depth_;
            token_index_ += token_increment_;
            continue;
        }
        // Tokens inside a group are stepped over. The closing brace goes on to the switch, where
        // it matches no delimiter and is passed like ordinary text.
        if (group_depth_ > 0) {
            if (is_group_close()) {
                --group_depth_;
            } else {
                token_index_ += token_increment_;
                continue;
            }
        }
        switch (state_) {
            case s::init:
                // Finding the ":" only proves that there is a protocol. The rewind lets the
                // protocol state walk to the same ":" and do the storing.
                if (is_protocol_suffix()) rewind_and_set_state(s::protocol);
                break;
            case s::protocol:
                if (is_protocol_suffix()) {
                    if (auto computed = compute_protocol_matches_a_special_scheme(); !computed) {
                        return computed.failure();
                    }
                    parser_state next_state = s::pathname;
                    std::size_t skip = 1;
                    if (next_is_authority_slashes()) {
                        next_state = s::authority;
                        skip = 3;
                    } else if (protocol_matches_a_special_scheme_) {
                        next_state = s::authority;
                    }
                    change_state(next_state, skip);
                }
                break;
            case s::authority:
                // Whichever delimiter comes first settles the question. "u:p@h/" reaches "@" and
                // is read again from "u" as a username, while "h:8/" reaches "/" and is read again
                // as a hostname, so its ":" starts a port and not a password.
                if (is_identity_terminator()) rewind_and_set_state(s::username);
                else if (is_pathname_start() || is_search_prefix() || is_hash_prefix())
                    rewind_and_set_state(s::hostname);
                break;
            case s::username:
                if (is_password_prefix()) change_state(s::password, 1);
                else if (is_identity_terminator()) change_state(s::hostname, 1);
                break;
            case s::password:
                // Only "@" ends a password, so further ":" characters stay part of it.
                if (is_identity_terminator()) change_state(s::hostname, 1);
                break;
            case s::hostname:
                // In "[::1]:8080" the first two colons are met at depth 1 and ignored. The one
                // after "]" is met at depth 0 and starts the port.
                if (is_ipv6_open()) ++hostname_ipv6_bracket_depth_;
                else if (is_ipv6_close()) --hostname_ipv6_bracket_depth_;
                else if (is_port_prefix() && hostname_ipv6_bracket_depth_ == 0) change_state(s::port, 1);
                else if (is_pathname_start()) change_state(s::pathname, 0);
                else if (is_search_prefix()) change_state(s::search, 1);
                else if (is_hash_prefix()) change_state(s::hash, 1);
                break;
            case s::port:
                if (is_pathname_start()) change_state(s::pathname, 0);
                else if (is_search_prefix()) change_state(s::search, 1);
                else if (is_hash_prefix()) change_state(s::hash, 1);
                break;
            case s::pathname:
                if (is_search_prefix()) change_state(s::search, 1);
                else if (is_hash_prefix()) change_state(s::hash, 1);
                break;
            case s::search:
                if (is_hash_prefix()) change_state(s::hash, 1);
                break;
            case s::hash:
            case s::done: break;
        }
        token_index_ += token_increment_;
    }
    // An empty port is a given value, unlike an unset one: process_url_pattern_init writes it over
    // whatever port its start values hold.
    if (result_.hostname && !result_.port) result_.port = "";
    // A member is not moved from implicitly on return, hence the explicit move. It empties
    // result_, so a parser object serves for a single run.
    return std::move(result_);
}

}  // namespace

zuvo::result<url_pattern_init> parse_constructor_string(std::string_view input) {
    auto tokens = tokenize(input, tokenize_policy::lenient);
    if (!tokens) return tokens.failure();
    return constructor_string_parser(input, std::move(tokens.value())).run();
}

}  // namespace zuvo::url
