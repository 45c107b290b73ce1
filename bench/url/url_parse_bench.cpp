// Parse throughput of the URL parser over bench/url/urls.txt, one URL a line: absolute URLs of
// every kind (web URLs with and without credentials, ports, IPv4, IPv6 and international hosts,
// file, data, blob, mailto, custom schemes, URLs needing repair). Reports URLs/s and MB/s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/url/form_urlencoded.h"
#include "support/url/url.h"
#include "support/url/url_pattern.h"

namespace {

struct corpus {
    std::vector<std::string> urls;
    std::size_t bytes = 0;
};

// The static local is filled on the first call and shared by every benchmark here. Each of them
// fetches it before its timed loop, so reading the file never counts as parsing time.
const corpus& url_corpus() {
    static const corpus loaded = [] {
        corpus c;
        std::ifstream file(ZUVO_URL_CORPUS);
        for (std::string line; std::getline(file, line);) {
            if (line.empty()) continue;
            // The size has to be read before the move below empties the line. getline clears the
            // string before refilling it, so reusing a moved-from one is fine.
            c.bytes += line.size();
            c.urls.push_back(std::move(line));
        }
        // A file that cannot be opened ends up here too, since getline then fails at once and
        // leaves the list empty.
        if (c.urls.empty()) {
            std::fprintf(stderr, "no URLs in %s\n", ZUVO_URL_CORPUS);
            std::exit(1);
        }
        return c;
    }();
    return loaded;
}

// Call after the timed loop, when iterations() holds the passes run. kIsRate divides each total by
// the measured time: 100 passes over 2,000 URLs in 0.5 s report 400,000 URLs/s. A megabyte here is
// 1,000,000 bytes.
void report(benchmark::State& state, std::size_t urls_per_pass, std::size_t bytes_per_pass) {
    const auto passes = static_cast<double>(state.iterations());
    state.counters["URLs/s"] =
        benchmark::Counter(passes * static_cast<double>(urls_per_pass), benchmark::Counter::kIsRate);
    state.counters["MB/s"] =
        benchmark::Counter(passes * static_cast<double>(bytes_per_pass) / 1e6, benchmark::Counter::kIsRate);
}

// Parsing alone.
void parse_corpus(benchmark::State& state) {
    const corpus& c = url_corpus();
    for (auto _ : state) {
        for (const std::string& text : c.urls) {
            auto parsed = zuvo::url::parse(text);
            // Without this the compiler could drop a parse whose result nobody reads. The result
            // is also destroyed inside the loop, so freeing it is part of the measured cost.
            benchmark::DoNotOptimize(parsed);
        }
    }
    report(state, c.urls.size(), c.bytes);
}
BENCHMARK(parse_corpus);

// Parsing and serialising again, as a navigation check does.
void parse_and_serialise_corpus(benchmark::State& state) {
    const corpus& c = url_corpus();
    for (auto _ : state) {
        for (const std::string& text : c.urls) {
            auto parsed = zuvo::url::parse(text);
            // A line that does not parse has nothing to serialise, but it still counts in the
            // reported rate, as its parse attempt was timed.
            if (parsed) {
                std::string href = parsed->href();
                benchmark::DoNotOptimize(href);
            }
        }
    }
    report(state, c.urls.size(), c.bytes);
}
BENCHMARK(parse_and_serialise_corpus);

// The path, query and fragment of each web URL resolved against a base, as page links are.
void parse_relative_corpus(benchmark::State& state) {
    const corpus& c = url_corpus();
    const auto base = zuvo::url::parse("https://app.zuvojourneys.com/trips/2024/");
    std::vector<std::string> references;
    std::size_t bytes = 0;
    for (const std::string& text : c.urls) {
        const auto parsed = zuvo::url::parse(text);
        // Failed parses, URLs without a host and opaque paths such as that of a mailto: URL give
        // no hierarchical path to resolve.
        if (!parsed || !parsed->host() || parsed->has_opaque_path()) continue;
        std::string reference = parsed->path();
        if (parsed->query()) reference.append(1, '?').append(*parsed->query());
        if (parsed->fragment()) reference.append(1, '#').append(*parsed->fragment());
        bytes += reference.size();
        references.push_back(std::move(reference));
    }
    // Base and references were prepared above, so only the resolving is timed. The totals reported
    // are those of the references kept, not of the whole corpus.
    for (auto _ : state) {
        for (const std::string& reference : references) {
            auto parsed = zuvo::url::parse(reference, &base.value());
            benchmark::DoNotOptimize(parsed);
        }
    }
    report(state, references.size(), bytes);
}
BENCHMARK(parse_relative_corpus);

// Matching parsed URLs against a grant-table pattern.
void match_pattern_corpus(benchmark::State& state) {
    const corpus& c = url_corpus();
    const auto pattern = zuvo::url::url_pattern::compile("https://app.zuvojourneys.com/*");
    std::vector<zuvo::url::url> urls;
    std::size_t bytes = 0;
    for (const std::string& text : c.urls) {
        // Parsing happens ahead of the timed loop, which then measures matches() alone. The bytes
        // are those of the source text, so MB/s tells how much URL text is covered, not how much
        // the matcher reads.
        if (auto parsed = zuvo::url::parse(text)) {
            bytes += text.size();
            urls.push_back(std::move(parsed.value()));
        }
    }
    for (auto _ : state) {
        for (const zuvo::url::url& u : urls) benchmark::DoNotOptimize(pattern->matches(u));
    }
    report(state, urls.size(), bytes);
}
BENCHMARK(match_pattern_corpus);

// Reading each URL's query as form pairs.
void read_query_pairs_corpus(benchmark::State& state) {
    const corpus& c = url_corpus();
    std::vector<std::string> queries;
    std::size_t bytes = 0;
    for (const std::string& text : c.urls) {
        const auto parsed = zuvo::url::parse(text);
        // Only URLs that have a query contribute, so URLs/s counts queries here and MB/s counts
        // query bytes alone.
        if (parsed && parsed->query()) {
            bytes += parsed->query()->size();
            queries.push_back(*parsed->query());
        }
    }
    for (auto _ : state) {
        for (const std::string& query : queries) {
            auto pairs = zuvo::url::parse_form_urlencoded(query);
            benchmark::DoNotOptimize(pairs);
        }
    }
    report(state, queries.size(), bytes);
}
BENCHMARK(read_query_pairs_corpus);

}  // namespace

BENCHMARK_MAIN();
