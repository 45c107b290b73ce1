/*
 * Reads a date-time from left to right and converts it to Unix time. parse drives a small cursor
 * over the text, checks each field's range as soon as it is read, and returns the first failure.
 * The leap second is judged last, because it depends on the offset. unix_seconds does no checking
 * of its own and expects fields in the ranges parse enforces.
 */
#include "support/rfc3339.h"

#include <string>

namespace zuvo::rfc3339 {
namespace {

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, as it indexes the table; parse checks the month before calling.
int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so 399 is subtracted to round negative years down: year -1
    // gives era -1 and year_of_era 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t year_of_era = year - era * 400;
    // Days since 1 March. Five months from March hold 153 days, and the integer division spreads
    // the 30s and 31s: 1 March gives 0 and 1 January (1530 + 2) / 5 = 306.
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 400 years hold 146097 days, and 719468 days separate 0000-03-01 from 1970-01-01. For
    // 1970-01-01 the era is 4 and day_of_era 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + day_of_era - 719468;
}

// A cursor over the text. A failed digits or take leaves the position where it was, so
// alternatives can be tried in turn.
class reader {
public:
    explicit reader(std::string_view text) : text_(text) {}

    bool at_end() const { return at_ == text_.size(); }
    std::size_t offset() const { return at_; }

    // Exactly `count` digits, or -1.
    int digits(int count) {
        // at_ never passes the end of the text, so the unsigned subtraction cannot wrap.
        if (text_.size() - at_ < static_cast<std::size_t>(count)) return -1;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text_[at_ + i];
            if (c < '0' || c > '9') return -1;
            value = value * 10 + (c - '0');
        }
        at_ += count;
        return value;
    }

    bool take(char expected) {
        if (at_ < text_.size() && text_[at_] == expected) {
            ++at_;
            return true;
        }
        return false;
    }

    bool take_either(char a, char b) { return take(a) || take(b); }

    bool peek_digit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

result<date_time> parse(std::string_view text) {
    reader in(text);
    date_time t;

    // full-date = date-fullyear "-" date-month "-" date-mday
    if ((t.year = in.digits(4)) < 0) return fail("expected a four-digit year");
    if (!in.take('-')) return fail("expected '-' after the year");
    if ((t.month = in.digits(2)) < 0) return fail("expected a two-digit month");
    if (t.month < 1 || t.month > 12) return fail("month out of range");
    if (!in.take('-')) return fail("expected '-' after the month");
    if ((t.day = in.digits(2)) < 0) return fail("expected a two-digit day");
    // Needs the year and the already checked month, since the limit for February depends on both.
    if (t.day < 1 || t.day > days_in_month(t.year, t.month)) return fail("day out of range for the month");

    if (!in.take_either('T', 't')) return fail("expected 'T' between the date and the time");

    // partial-time = time-hour ":" time-minute ":" time-second [time-secfrac]
    if ((t.hour = in.digits(2)) < 0) return fail("expected a two-digit hour");
    if (t.hour > 23) return fail("hour out of range");
    if (!in.take(':')) return fail("expected ':' after the hour");
    if ((t.minute = in.digits(2)) < 0) return fail("expected two-digit minutes");
    if (t.minute > 59) return fail("minute out of range");
    if (!in.take(':')) return fail("expected ':' after the minutes");
    if ((t.second = in.digits(2)) < 0) return fail("expected two-digit seconds");
    // 60 passes for now; whether it is a real leap second can be told only once the offset is
    // known.
    if (t.second > 60) return fail("second out of range");
    if (in.take('.')) {
        if (!in.peek_digit()) return fail("expected digits after the decimal point");
        // The first digit is worth 100,000,000 ns, so ".5" gives 500000000. After nine digits
        // scale reaches 0, and further digits are consumed but add nothing.
        std::uint32_t scale = 100000000;
        while (in.peek_digit()) {
            const int digit = in.digits(1);
            t.nanosecond += static_cast<std::uint32_t>(digit) * scale;
            scale /= 10;
        }
    }

    // time-offset = "Z" / time-numoffset
    if (in.take_either('Z', 'z')) {
        t.offset_minutes = 0;
    } else if (in.at_end()) {
        return fail("missing time offset");
    } else {
        int sign = 0;
        if (in.take('+')) sign = 1;
        else if (in.take('-')) sign = -1;
        else return fail("expected 'Z' or a numeric time offset");
        const int hours = in.digits(2);
        if (hours < 0) return fail("expected two-digit offset hours");
        if (hours > 23) return fail("offset hour out of range");
        if (!in.take(':')) return fail("expected ':' in the time offset");
        const int minutes = in.digits(2);
        if (minutes < 0) return fail("expected two-digit offset minutes");
        if (minutes > 59) return fail("offset minute out of range");
        t.offset_minutes = sign * (hours * 60 + minutes);
    }
    if (!in.at_end()) return fail("unexpected text after the date-time at offset " + std::to_string(in.offset()));

    // A leap second is only ever the last second of a UTC day.
    if (t.second == 60) {
        // Local time minus offset gives UTC: 15:59:60-08:00 is 959 + 480 = 1439, which is 23:59.
        // The second modulo handles negative values, as 00:30+01:00 gives -30 and then 1410.
        const int utc_minute_of_day = ((t.hour * 60 + t.minute - t.offset_minutes) % 1440 + 1440) % 1440;
        if (utc_minute_of_day != 23 * 60 + 59) return fail("second out of range");
    }
    return t;
}

std::int64_t unix_seconds(const date_time& t) {
    // Unix time has no number for a leap second, so 23:59:60 gives the same result as 23:59:59.
    const int second = t.second == 60 ? 59 : t.second;
    // An offset east of UTC is subtracted: 1970-01-01T01:00:00+01:00 gives 3600 - 3600 = 0.
    return days_from_civil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + second -
           static_cast<std::int64_t>(t.offset_minutes) * 60;
}

}  // namespace zuvo::rfc3339
