// The public URL Pattern vectors (urlpatterntestdata.json), read as they are published. Vectors
// whose patterns use only literal text and "*" must compile and match as expected; vectors
// using any other pattern syntax must be refused when compiling.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/url/url_pattern.h"

namespace {

using nlohmann::json;
using zuvo::url::url_component;
using zuvo::url::url_pattern;
using zuvo::url::url_pattern_init;

// The order must match the enumerators of url_component: the index into this array is cast to that
// type to fetch a pattern string, and it also indexes the components of a match result.
constexpr const char* component_names[] = {"protocol", "username", "password", "hostname",
                                           "port",     "pathname", "search",   "hash"};

// The vectors hold some lone UTF-16 surrogates as "\uD83D" escapes; the pattern API takes
// Unicode scalar values, as a page's strings reach it after conversion, so they become U+FFFD.
std::string replace_lone_surrogate_escapes(const std::string& text) {
    const auto escape_at = [&text](std::size_t i, char32_t low, char32_t high) {
        if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return false;
        const unsigned long value = std::stoul(text.substr(i + 2, 4), nullptr, 16);
        return value >= low && value <= high;
    };
    std::string out;
    out.reserve(text.size());
    // Tracks whether the scan is inside a JSON string, the only place where escapes occur; the
    // text between strings is copied as it is.
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!in_string) {
            in_string = c == '"';
            out.push_back(c);
            continue;
        }
        if (c == '"') {
            in_string = false;
            out.push_back(c);
        } else if (c == '\\' && escape_at(i, 0xD800, 0xDBFF) && escape_at(i + 6, 0xDC00, 0xDFFF)) {
            out.append(text, i, 12);  // a proper pair
            // One less than the 12 characters copied, as the loop adds the last step itself. The 5
            // and the 1 below follow the same pattern.
            i += 11;
        } else if (c == '\\' && escape_at(i, 0xD800, 0xDFFF)) {
            out += "\\uFFFD";
            i += 5;
        } else if (c == '\\') {
            out.append(text, i, 2);
            i += 1;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The surrogates are replaced in the raw text, before parsing, because the JSON parser rejects a
// lone surrogate escape and the whole file would fail to load.
json read_vectors() {
    std::ifstream file(std::string(ZUVO_CONFORMANCE_DIR) + "/urlpatterntestdata.json");
    if (!file) return json();
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(replace_lone_surrogate_escapes(text.str()));
}

// Whether a pattern string uses only literal text, "\" escapes and unmodified "*" (or "(.*)").
// Deliberately independent of the tokenizer under test: a plain scan of the text.
bool is_literal_and_wildcard_only(const std::string& pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (c == '\\') {
            // The escaped character is literal whatever it is, so "\{" and "\:id" pass.
            ++i;
            continue;
        }
        if (c == '{' || c == '}') return false;
        const auto is_modifier = [](char m) { return m == '?' || m == '+' || m == '*'; };
        if (c == '(') {
            // Any other group holds a custom regular expression.
            if (pattern.compare(i, 4, "(.*)") != 0) return false;
            // Moves to the closing parenthesis, so that i + 1 is the character that could modify
            // the group: "(.*)" passes and "(.*)?" does not.
            i += 3;
            if (i + 1 < pattern.size() && is_modifier(pattern[i + 1])) return false;
            continue;
        }
        // This also refuses "**", where the second star is a modifier of the first.
        if (c == '*' && is_modifier(next)) return false;
        const bool name_start = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '_' ||
                                next == '$' || static_cast<unsigned char>(next) >= 0x80;
        if (c == ':' && name_start) return false;
    }
    return true;
}

// A key that is missing leaves its field untouched, which differs from a key holding "": the first
// says nothing about the component, the second gives it an empty pattern.
url_pattern_init to_init(const json& object) {
    url_pattern_init init;
    const auto take = [&object](const char* key, std::optional<std::string>& target) {
        if (object.contains(key)) target = object.at(key).get<std::string>();
    };
    take("protocol", init.protocol);
    take("username", init.username);
    take("password", init.password);
    take("hostname", init.hostname);
    take("port", init.port);
    take("pathname", init.pathname);
    take("search", init.search);
    take("hash", init.hash);
    take("baseURL", init.base_url);
    return init;
}

// The third value is for vectors whose call form the API lacks. They are counted separately, so
// they neither fail the test nor add to the passes.
enum class verdict { passed, failed, not_expressible };

// The problem text is filled in only for a failed vector.
struct outcome {
    verdict result;
    std::string problem;
};

outcome fail_with(std::string problem) { return {verdict::failed, std::move(problem)}; }

// The compiled pattern, or the compile error; nullopt when the vector's constructor call has a
// form this API does not offer (a dictionary with a base URL, options before the base URL).
std::optional<zuvo::result<url_pattern>> compile_vector_pattern(const json& pattern, bool& uses_options) {
    uses_options = false;
    zuvo::url::url_pattern_options options;
    // A copy, because the options are taken off its end below and the vector must stay whole for
    // the failure message.
    json arguments = pattern;
    if (!arguments.empty() && arguments.back().is_object() &&
        (arguments.size() > 1 || arguments.back().contains("ignoreCase"))) {
        if (arguments.size() > 1 || arguments[0].is_string()) {
            options.ignore_case = arguments.back().value("ignoreCase", false);
            uses_options = true;
            arguments.erase(arguments.size() - 1);
        }
    }
    for (const json& argument : arguments) {
        // With trailing options gone, an object in a later place means that options came before
        // the base URL.
        if (argument.is_object() && &argument != &arguments[0]) return std::nullopt;
    }
    if (arguments.empty()) return url_pattern::compile(url_pattern_init{}, options);
    if (arguments[0].is_object()) {
        if (arguments.size() > 1) return std::nullopt;
        return url_pattern::compile(to_init(arguments[0]), options);
    }
    if (arguments.size() > 2) return std::nullopt;
    const std::string text = arguments[0].get<std::string>();
    // Two strings are the pattern and its base URL.
    if (arguments.size() == 2) return url_pattern::compile(text, arguments[1].get<std::string>(), options);
    return url_pattern::compile(text, std::nullopt, options);
}

// Decides from the vector alone whether the pattern should compile, without asking the compiler,
// so the two can be checked against each other. Base URLs are not scanned, neither as a second
// string nor under the "baseURL" key, since they are URLs and not patterns.
bool pattern_in_subset(const json& pattern) {
    for (const json& argument : pattern) {
        const bool first = &argument == &pattern[0];
        if (argument.is_string() && first && !is_literal_and_wildcard_only(argument.get<std::string>())) return false;
        if (argument.is_object()) {
            // Options come after the pattern; in the first place the key is no option at all.
            if (!first && argument.value("ignoreCase", false)) return false;
            for (const char* name : component_names) {
                if (argument.contains(name) && !is_literal_and_wildcard_only(argument.at(name).get<std::string>())) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Runs the vector's exec(): nullopt result for no match.
std::optional<zuvo::url::url_pattern_result> exec_vector_inputs(const url_pattern& pattern, const json& inputs) {
    // Called without input, exec() gets a dictionary with no components set.
    if (inputs.empty()) return pattern.exec(url_pattern_init{});
    if (inputs[0].is_object()) return pattern.exec(to_init(inputs[0]));
    std::optional<zuvo::result<zuvo::url::url>> base;
    if (inputs.size() > 1) {
        base.emplace(zuvo::url::parse(inputs[1].get<std::string>()));
        // A base or input that does not parse as a URL counts as no match, not as an error, so
        // such vectors can expect null.
        if (!base->ok()) return std::nullopt;
    }
    const auto u = zuvo::url::parse(inputs[0].get<std::string>(), base ? &base->value() : nullptr);
    if (!u) return std::nullopt;
    const auto result = pattern.exec(*u);
    // matches() must agree with exec().
    if (pattern.matches(*u) != result.has_value()) {
        ADD_FAILURE() << "matches() and exec() disagree for " << inputs.dump();
    }
    return result;
}

// Numbers the groups from "0" as the vectors do, so {"foo", ""} becomes {"0":"foo","1":""}. Both
// sides are compared as dumped text, which works because the JSON library keeps object keys
// sorted.
std::string groups_text(const std::vector<std::string>& groups) {
    json object = json::object();
    for (std::size_t i = 0; i < groups.size(); ++i) object[std::to_string(i)] = groups[i];
    return object.dump();
}

// Works in stages: compile, compare the pattern strings, then run the match. A vector that must be
// refused ends after the first stage, and one without an expected match ends after the second.
outcome check_pattern_vector(const json& vector) {
    const json& pattern_arguments = vector.at("pattern");
    const bool expect_error = vector.contains("expected_obj") && vector.at("expected_obj") == "error";
    const bool in_subset = pattern_in_subset(pattern_arguments);
    bool uses_options = false;
    auto compiled = compile_vector_pattern(pattern_arguments, uses_options);
    if (!compiled) return {verdict::not_expressible, ""};

    // Being refused is the passing result for patterns outside the subset, even where the
    // published vector expects them to compile and match.
    if (!in_subset || expect_error) {
        if (compiled->ok()) {
            return fail_with(in_subset ? "compiled, expected an error" : "compiled a pattern outside the subset");
        }
        return {verdict::passed, ""};
    }
    if (!compiled->ok()) return fail_with("did not compile: " + compiled->message());
    const url_pattern& pattern = compiled->value();

    // The canonical pattern strings the vector states.
    std::string problems;
    // Named, so that the reference below has an object to refer to when the vector has no such
    // list.
    const json empty_list = json::array();
    const json& exactly_empty =
        vector.contains("exactly_empty_components") ? vector.at("exactly_empty_components") : empty_list;
    for (std::size_t i = 0; i < std::size(component_names); ++i) {
        const std::string actual = pattern.pattern_string(static_cast<url_component>(i));
        const bool listed_empty =
            std::find(exactly_empty.begin(), exactly_empty.end(), component_names[i]) != exactly_empty.end();
        if (listed_empty && !actual.empty()) {
            problems += std::string(component_names[i]) + " pattern is \"" + actual + "\", expected \"\"; ";
        }
        // An expected_obj of "error" has been dealt with above, so here it is an object, and only
        // the components it names are compared.
        if (vector.contains("expected_obj") && vector.at("expected_obj").contains(component_names[i])) {
            const std::string expected = vector.at("expected_obj").at(component_names[i]).get<std::string>();
            if (actual != expected) {
                problems +=
                    std::string(component_names[i]) + " pattern is \"" + actual + "\", expected \"" + expected + "\"; ";
            }
        }
    }
    // Such a vector checks compiling and the pattern strings only.
    if (!vector.contains("expected_match")) {
        return problems.empty() ? outcome{verdict::passed, ""} : fail_with(problems);
    }

    const json& expected_match = vector.at("expected_match");
    const json& inputs = vector.value("inputs", json::array());
    // Either exec() is expected to throw, or a dictionary is given together with a base URL;
    // exec_vector_inputs has no form for these.
    if (expected_match == "error" || (inputs.size() > 1 && inputs[0].is_object())) {
        return {verdict::not_expressible, ""};
    }
    const auto result = exec_vector_inputs(pattern, inputs);
    // A null expectation means that the input must not match. Problems found in the pattern
    // strings still fail the vector.
    if (expected_match.is_null()) {
        if (result) problems += "matched, expected no match; ";
        return problems.empty() ? outcome{verdict::passed, ""} : fail_with(problems);
    }
    if (!result) return fail_with(problems + "did not match");
    for (std::size_t i = 0; i < std::size(component_names); ++i) {
        const auto& actual = result->components[i];
        // What holds for a component that the vector leaves out and lists as exactly empty: empty
        // input and no groups.
        std::string expected_input;
        json expected_groups = json::object();
        if (expected_match.contains(component_names[i])) {
            expected_input = expected_match.at(component_names[i]).at("input").get<std::string>();
            expected_groups = expected_match.at(component_names[i]).at("groups");
        } else if (std::find(exactly_empty.begin(), exactly_empty.end(), component_names[i]) == exactly_empty.end()) {
            // A component that is neither stated nor listed as empty has the pattern "*", which
            // captures one group even from empty text, so {"0":""} is expected and not {}.
            expected_groups["0"] = "";  // a default wildcard matched the empty text
        }
        if (actual.input != expected_input) {
            problems += std::string(component_names[i]) + " input is \"" + actual.input + "\", expected \"" +
                        expected_input + "\"; ";
        }
        if (groups_text(actual.groups) != expected_groups.dump()) {
            problems += std::string(component_names[i]) + " groups are " + groups_text(actual.groups) + ", expected " +
                        expected_groups.dump() + "; ";
        }
    }
    return problems.empty() ? outcome{verdict::passed, ""} : fail_with(problems);
}

TEST(url_pattern_conformance, urlpatterntestdata_vectors) {
    const json vectors = read_vectors();
    ASSERT_TRUE(vectors.is_array()) << "cannot read urlpatterntestdata.json";
    int in_subset = 0;
    int in_subset_passed = 0;
    int outside = 0;
    int outside_refused = 0;
    int not_expressible = 0;
    for (const json& vector : vectors) {
        // Worked out here as well, because the outcome does not tell which of the two tallies the
        // vector belongs to.
        const bool subset = pattern_in_subset(vector.at("pattern"));
        const outcome checked = check_pattern_vector(vector);
        if (checked.result == verdict::not_expressible) {
            ++not_expressible;
            continue;
        }
        // References to the chosen pair of counters, so the counting below is written once. For
        // vectors outside the subset, a pass means that the pattern was refused.
        int& total = subset ? in_subset : outside;
        int& passed = subset ? in_subset_passed : outside_refused;
        ++total;
        if (checked.result == verdict::passed) {
            ++passed;
        } else {
            ADD_FAILURE() << "pattern " << vector.at("pattern").dump() << " inputs "
                          << vector.value("inputs", json()).dump() << ": " << checked.problem;
        }
    }
    std::printf(
        "urlpatterntestdata.json: inside the subset %d of %d passed; outside it %d of %d refused; "
        "%d use call forms the API does not offer\n",
        in_subset_passed, in_subset, outside_refused, outside, not_expressible);
    // If the scan wrongly put nearly every pattern outside the subset, few vectors would be tested
    // for matching; this floor makes that show.
    EXPECT_GT(in_subset, 100);
}

}  // namespace
