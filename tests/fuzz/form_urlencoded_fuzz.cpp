// Form-encoded text as a link's query could carry it. Every name and value read must be valid
// UTF-8, and writing the pairs and reading them again must give the same pairs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/text/utf8.h"
#include "support/url/form_urlencoded.h"
#include "tests/fuzz/require.h"

using zuvo::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto pairs = zuvo::url::parse_form_urlencoded(input);
    for (const auto& [name, value] : pairs) {
        require(zuvo::text::is_valid_utf8(name), "a name is not valid UTF-8", input);
        require(zuvo::text::is_valid_utf8(value), "a value is not valid UTF-8", input);
    }
    const std::string written = zuvo::url::serialize_form_urlencoded(pairs);
    require(zuvo::url::parse_form_urlencoded(written) == pairs, "written pairs read back differently", input);
    // One value encoded alone reads back as itself.
    const std::string encoded = zuvo::url::form_urlencode(input);
    const auto single = zuvo::url::parse_form_urlencoded("v=" + encoded);
    require(single.size() == 1 && single[0].second == zuvo::text::to_valid_utf8(input),
            "an encoded value reads back differently", input);
    return 0;
}
