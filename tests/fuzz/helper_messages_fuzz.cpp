// The messages between the program and its update helper. The program reads the helper's answer
// (the helper reads what update hosts send), and the helper reads the program's request. A message
// that reads is written back as the same bytes; netstrings read back as written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/update/helper_messages.h"
#include "support/text/netstring.h"
#include "tests/fuzz/require.h"

using zuvo::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (auto attempt = zuvo::update::decode_attempt(input))
        require(zuvo::update::encode_attempt(*attempt) == input, "a read attempt is not written back the same");
    if (auto installer = zuvo::update::decode_installer(input))
        require(zuvo::update::encode_installer(*installer) == input, "a read installer is not written back the same");

    std::string written;
    zuvo::text::netstring_reader reader(input);
    while (auto item = reader.next()) zuvo::text::append_netstring(written, *item);
    require(input.substr(0, written.size()) == written, "netstrings do not read back as written");
    return 0;
}
