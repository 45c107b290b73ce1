// Date-times from outside (a release manifest's publication date). Whatever the reader accepts
// must be in range, must read back the same from its canonical text form, and must count the
// seconds as the C library does.
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/rfc3339.h"
#include "tests/fuzz/require.h"

using zuvo::fuzzing::require;

namespace {

std::string canonical_text(const zuvo::rfc3339::date_time& t) {
    const int offset = t.offset_minutes < 0 ? -t.offset_minutes : t.offset_minutes;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%09u%c%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, static_cast<unsigned>(t.nanosecond), t.offset_minutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parsed = zuvo::rfc3339::parse(input);
    if (!parsed) return 0;
    const auto& t = *parsed;

    require(t.year >= 0 && t.year <= 9999, "year out of range", input);
    require(t.month >= 1 && t.month <= 12, "month out of range", input);
    require(t.day >= 1 && t.day <= 31, "day out of range", input);
    require(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59, "time out of range", input);
    require(t.second >= 0 && t.second <= 60, "second out of range", input);
    require(t.nanosecond < 1000000000u, "fraction out of range", input);
    require(t.offset_minutes > -24 * 60 && t.offset_minutes < 24 * 60, "offset out of range", input);

    const auto again = zuvo::rfc3339::parse(canonical_text(t));
    require(again.ok() && *again == t, "the canonical text form reads back differently", input);

    // The C library normalises an out-of-range day, so this also catches a day the month lacks.
    struct tm fields {};
    fields.tm_year = t.year - 1900;
    fields.tm_mon = t.month - 1;
    fields.tm_mday = t.day;
    fields.tm_hour = t.hour;
    fields.tm_min = t.minute;
    fields.tm_sec = t.second == 60 ? 59 : t.second;
    const std::int64_t expected = static_cast<std::int64_t>(::timegm(&fields)) - std::int64_t{t.offset_minutes} * 60;
    require(fields.tm_mday == t.day && fields.tm_mon == t.month - 1, "a day the month does not have", input);
    require(zuvo::rfc3339::unix_seconds(t) == expected, "seconds since the epoch are wrong", input);
    return 0;
}
