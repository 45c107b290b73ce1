// The public URL parser vectors (urltestdata.json) and the domain-to-ASCII vectors
// (toascii.json), read as they are published.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/url/url.h"

namespace {

using nlohmann::json;

// Gives a null value when the file cannot be opened, which the callers catch with their is_array()
// assertion. Malformed JSON throws instead.
json read_vectors(const char* name) {
    std::ifstream file(std::string(ZUVO_CONFORMANCE_DIR) + "/" + name);
    if (!file) return json();
    return json::parse(file);
}

// The input in a heap buffer of exactly its size, so that sanitizers see any read past its end.
zuvo::result<zuvo::url::url> parse_exact(const std::string& input, const zuvo::url::url* base = nullptr) {
    std::unique_ptr<char[]> copy(new char[input.size() == 0 ? 1 : input.size()]);
    std::copy(input.begin(), input.end(), copy.get());
    return zuvo::url::parse(std::string_view(copy.get(), input.size()), base);
}

// The attributes of a URL as a page script sees them.
std::string attribute(const zuvo::url::url& u, const std::string& name) {
    // The parsed type holds parts without their punctuation, so this adds what a script would see:
    // ":" after the scheme, "?" before the query, "#" before the fragment.
    if (name == "href") return u.href();
    if (name == "origin") return u.origin();
    if (name == "protocol") return std::string(u.scheme()) + ":";
    if (name == "username") return std::string(u.username());
    if (name == "password") return std::string(u.password());
    if (name == "hostname") return u.host().value_or("");
    // An absent port reads as the empty string.
    if (name == "port") return u.port() ? std::to_string(*u.port()) : "";
    if (name == "host") {
        // Without a host there is nothing to attach a port to, so the whole attribute is empty.
        if (!u.host()) return "";
        return *u.host() + (u.port() ? ":" + std::to_string(*u.port()) : "");
    }
    if (name == "pathname") return u.path();
    if (name == "search") return u.query() && !u.query()->empty() ? "?" + *u.query() : "";
    if (name == "hash") return u.fragment() && !u.fragment()->empty() ? "#" + *u.fragment() : "";
    return "<unknown attribute " + name + ">";
}

// Why one vector failed, or "" when it passed.
std::string check_url_vector(const json& vector) {
    const std::string input = vector.at("input").get<std::string>();
    // Lives until the end of the function because the parse below takes a pointer to the URL
    // inside it. It stays unset when the vector's base is null or left out, and the input is then
    // parsed without a base.
    std::optional<zuvo::result<zuvo::url::url>> base;
    if (vector.contains("base") && vector.at("base").is_string()) {
        base.emplace(parse_exact(vector.at("base").get<std::string>()));
    }
    const bool expect_failure = vector.value("failure", false);
    // A base that does not parse counts as the failure the vector expects; if the vector expects
    // success, it is reported as a problem of the base and not of the input.
    if (base && !base->ok()) return expect_failure ? "" : "base did not parse: " + base->message();
    const auto parsed = parse_exact(input, base ? &base->value() : nullptr);
    if (expect_failure) return parsed ? "parsed, expected failure: " + parsed->href() : "";
    if (!parsed) return "failed to parse: " + parsed.message();

    std::string problems;
    for (const char* name : {"href", "protocol", "username", "password", "host", "hostname", "port", "pathname",
                             "search", "hash", "origin"}) {
        // Vectors may leave attributes out, and only those stated are compared. Differences are
        // collected rather than returned at the first one, so a single report shows all the parts
        // that went wrong.
        if (!vector.contains(name)) continue;
        const std::string expected = vector.at(name).get<std::string>();
        const std::string actual = attribute(*parsed, name);
        if (actual != expected) {
            problems += std::string(name) + " is \"" + actual + "\", expected \"" + expected + "\"; ";
        }
    }
    if (problems.empty()) {
        // Serialising and parsing again must give the same URL.
        const auto again = parse_exact(parsed->href());
        // The second parse takes no base, since an href must be absolute by itself. It is tried
        // only when the attributes agreed, so that one wrong href is not reported twice.
        if (!again || again->href() != parsed->href()) problems = "href does not parse back to itself";
    }
    return problems;
}

// Each vector adds its own non-fatal failure, so one run lists every vector that fails together
// with its input and base.
TEST(url_conformance, urltestdata_vectors_all_pass) {
    const json vectors = read_vectors("urltestdata.json");
    ASSERT_TRUE(vectors.is_array()) << "cannot read urltestdata.json";
    int total = 0;
    int passed = 0;
    for (const json& vector : vectors) {
        if (vector.is_string()) continue;  // a comment
        ++total;
        const std::string problem = check_url_vector(vector);
        if (problem.empty()) {
            ++passed;
        } else {
            ADD_FAILURE() << "input " << vector.at("input").dump() << " base " << vector.value("base", json()).dump()
                          << ": " << problem;
        }
    }
    std::printf("urltestdata.json: %d of %d vectors passed\n", passed, total);
    // Keeps a shortened or nearly empty vector file from passing with hardly anything checked.
    EXPECT_GT(total, 800);
}

// Checks each domain by two routes, calling domain_to_ascii directly and parsing it as an https
// host, and gathers the problems of both into one message. That shows whether the conversion or
// the URL parser around it is at fault.
TEST(url_conformance, toascii_vectors_all_pass) {
    const json vectors = read_vectors("toascii.json");
    ASSERT_TRUE(vectors.is_array()) << "cannot read toascii.json";
    int total = 0;
    int passed = 0;
    for (const json& vector : vectors) {
        if (vector.is_string()) continue;  // a comment
        ++total;
        const std::string input = vector.at("input").get<std::string>();
        const json& output = vector.at("output");
        std::string problem;

        // Directly through domain to ASCII...
        const auto ascii = zuvo::url::domain_to_ascii(input);
        // A null output means that the domain must be refused; a string is the exact ASCII form
        // expected.
        if (output.is_null() && ascii) problem += "domain_to_ascii gave \"" + ascii.value() + "\", expected failure; ";
        if (output.is_string() && !ascii) problem += "domain_to_ascii failed: " + ascii.message() + "; ";
        if (output.is_string() && ascii && ascii.value() != output.get<std::string>()) {
            problem += "domain_to_ascii gave \"" + ascii.value() + "\"; ";
        }
        // ...and as the host of a URL, as the published tests use them.
        const auto parsed = parse_exact("https://" + input + "/x");
        // The same three checks as above, now on the host: parsed though it should fail, failed
        // though it should parse, or parsed to a different host.
        if (output.is_null() && parsed) problem += "URL host parsed as \"" + parsed->host().value_or("") + "\"; ";
        if (output.is_string() && !parsed) problem += "URL failed: " + parsed.message() + "; ";
        if (output.is_string() && parsed && parsed->host() != output.get<std::string>()) {
            problem += "URL host is \"" + parsed->host().value_or("") + "\"; ";
        }

        if (problem.empty()) {
            ++passed;
        } else {
            ADD_FAILURE() << "input " << vector.at("input").dump() << ": " << problem;
        }
    }
    std::printf("toascii.json: %d of %d vectors passed\n", passed, total);
    // As for the URL vectors, a floor on the count so that a cut-down file cannot pass.
    EXPECT_GT(total, 80);
}

}  // namespace
