#pragma once
// RFC 3339 date-time with a time offset (section 5.6), parsed strictly: every field its exact
// number of digits, calendar ranges checked (leap years included), "T" and "Z" in either case.
#include <cstdint>
#include <string_view>

#include "support/result.h"

namespace zuvo::rfc3339 {

struct date_time {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;               // 60 only for a leap second
    std::uint32_t nanosecond = 0;  // fraction digits beyond the ninth are dropped
    int offset_minutes = 0;        // east of UTC; "Z" and "-00:00" give 0

    friend bool operator==(const date_time&, const date_time&) = default;
};

// The error message is the reason the text is not a date-time.
result<date_time> parse(std::string_view text);

// Seconds since 1970-01-01T00:00:00Z (a leap second counts as the second before it ends).
std::int64_t unix_seconds(const date_time& t);

}  // namespace zuvo::rfc3339
