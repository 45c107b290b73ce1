/*
 * Converts a domain to the ASCII form used in hosts. In lenient mode an ASCII name takes a short
 * path that just lower-cases it; other names first get the newer mappings and then go through ICU.
 * Both paths meet in the same final checks for an empty result and forbidden characters.
 */
#include "support/url/idna.h"

#include <unicode/uidna.h>

#include "support/text/ascii_case.h"
#include "support/url/host.h"
#include "support/url/idna_mapping_update.h"

namespace zuvo::url {
namespace {

// Errors that the lenient mode does not check: CheckHyphens=false, VerifyDnsLength=false.
constexpr std::uint32_t lenient_ignored_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                                 UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                                 UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// The two UTS #46 processors, created once; ICU's processor is immutable and safe to share
// between threads.
const UIDNA* processor(bool be_strict) {
    // Initialisation of a function-local static runs once even with several threads calling. If
    // opening fails the pointer stays null for the life of the process, which the caller tests
    // for.
    static const UIDNA* const lenient = [] {
        UErrorCode status = U_ZERO_ERROR;
        return uidna_openUTS46(
            UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
            &status);
    }();
    static const UIDNA* const strict = [] {
        UErrorCode status = U_ZERO_ERROR;
        return uidna_openUTS46(UIDNA_USE_STD3_RULES | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                   UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                               &status);
    }();
    return be_strict ? strict : lenient;
}

bool is_ascii(std::string_view text) noexcept {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

zuvo::result<std::string> run_uts46(std::string_view domain, bool be_strict) {
    const UIDNA* idna = processor(be_strict);
    if (idna == nullptr) return zuvo::fail("IDNA processor unavailable");
    std::string out(domain.size() + 16, '\0');
    // A second attempt is enough: on overflow ICU returns the length it needs, and the buffer is
    // resized to exactly that. A missing terminator is a warning in ICU, not a failure.
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                                      out.data(), static_cast<int32_t>(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status)) return zuvo::fail("domain-to-ASCII failed");
        // ICU reports faults in the name here rather than in the status, so a successful status
        // alone does not mean the domain was accepted.
        std::uint32_t errors = info.errors;
        if (!be_strict) errors &= ~lenient_ignored_errors;
        if (errors != 0) return zuvo::fail("domain-to-ASCII failed");
        // The buffer usually has spare room, and the padding NULs would otherwise be part of the
        // host and be rejected as forbidden.
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return zuvo::fail("domain-to-ASCII failed");
}

}  // namespace

zuvo::result<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
    std::string ascii;
    if (!be_strict && is_ascii(domain)) {
        // UTS #46 with these options maps an ASCII name to its lower-case form.
        ascii = zuvo::text::ascii_lowercase(domain);
    } else {
        // Kept in a named variable because the view passed to the next call points into it. When
        // nothing was remapped, the original text is used.
        const auto updated = apply_idna_mapping_update(domain);
        auto processed = run_uts46(updated ? std::string_view(*updated) : domain, be_strict);
        if (!processed) return processed;
        ascii = std::move(processed.value());
    }
    // Non-empty input can end up empty: a lone U+3164 is dropped by the mapping update, and
    // lenient mode ignores ICU's empty-label error.
    if (ascii.empty()) return zuvo::fail("domain-to-ASCII gave an empty host");
    // Needed on both paths: lower-casing leaves characters such as a space or "/" alone, and so
    // does ICU without the STD3 rules.
    for (char c : ascii) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
            return zuvo::fail("domain-invalid-code-point");
        }
    }
    return ascii;
}

}  // namespace zuvo::url
