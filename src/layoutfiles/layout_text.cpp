/*
 * Converts between the raw text of comma-separated layout fields and the numbers, quoted texts and
 * date-times they hold. Two readers cut fields by the same rules, one from text held whole and the
 * other from pieces fetched as it goes, and both return bare strings. The Layout... functions then
 * turn such a string into a value, giving nullopt or zero for what they cannot read. The writers
 * keep to what the readers accept, so the quoting rules and the field grammar must change
 * together. Dates pass through a serial day counted from 1899-12-30, with the time of day as the
 * fraction.
 */
#include "layoutfiles/layout_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/common/status_log.h"
#include "core/common/vb_numbers.h"

namespace orvex::layoutfiles {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// ---- Calendar ----------------------------------------------------------------

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end, where it shifts no other month.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so a negative year is first moved down by 399 to land in the
    // right 400-year era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The day within the March-based year: (153 * n + 2) / 5 gives the days before month n, with
    // March as 0. For 30 December n is 9, so 275 + 30 - 1 = 304.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year, month, day;
};

// The inverse of DaysFromCivil, working down from the 400-year era of 146097 days to the year, the
// March-based month and the day.
Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days gathered so far before dividing by 365; without these corrections
    // the last days of a leap cycle would fall into the following year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // Month 0 is March here, so 0 to 9 become March to December and 10 and 11 become January and
    // February, which the return line moves into the next calendar year.
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// The serial day of 1899-12-30, the zero of the date-time values.
const int64_t kEpochDays = DaysFromCivil(1899, 12, 30);
// The dates the classic date-time type holds: years 100 to 9999.
const int64_t kFirstDay = DaysFromCivil(100, 1, 1) - kEpochDays;
// kEpochDays has to stay above these limits: constants of one file are initialised from top to
// bottom, and both subtract it.
const int64_t kLastDay = DaysFromCivil(9999, 12, 31) - kEpochDays;

// The month must be 1 to 12, since it indexes the table; ScanDate checks that first.
int64_t DaysInMonth(int64_t year, int64_t month) {
    static constexpr std::array<int64_t, 12> kDays = {31, 28, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
    // The Gregorian rule: 2000 is a leap year, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// Before the zero day the time of day still counts forward from midnight:
// -1.25 is 1899-12-29 06:00.
DateTime Compose(int64_t day, int64_t seconds) {
    const double fraction = static_cast<double>(seconds) / 86400.0;
    return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

// A small cursor over a date-time text.
struct Scanner {
    // A view, so the text scanned must outlive the scanner.
    std::string_view text;
    size_t pos = 0;

    void SkipBlanks() {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
    }
    // Reads at most maxDigits digits and leaves further ones in place, so a field that is too long
    // fails at the separator expected next. Without a digit the position stays put. Callers ask
    // for four at most, so the value cannot overflow.
    std::optional<int64_t> Number(size_t maxDigits) {
        size_t start = pos;
        int64_t value = 0;
        while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' &&
               text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        if (pos == start) return std::nullopt;
        return value;
    }
    bool Take(char c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool TakeAny(std::string_view set, char& which) {
        if (pos < text.size() && set.find(text[pos]) != std::string_view::npos) {
            which = text[pos++];
            return true;
        }
        return false;
    }
};

// "hh:mm[:ss][ AM|PM]"; the seconds of the day.
std::optional<int64_t> ScanTime(Scanner& s) {
    // A failed scan may leave the position part way through, so a caller that wants to try another
    // form must rewind.
    const auto hour = s.Number(2);
    if (!hour || !s.Take(':')) return std::nullopt;
    const auto minute = s.Number(2);
    if (!minute) return std::nullopt;
    int64_t second = 0;
    if (s.Take(':')) {
        const auto sec = s.Number(2);
        if (!sec) return std::nullopt;
        second = *sec;
    }
    int64_t h = *hour;
    s.SkipBlanks();
    const std::string_view rest = s.text.substr(s.pos);
    // Looks at two letters in either case; a longer word such as "PMX" passes here and is refused
    // by LayoutDateTime for the letter left over.
    auto isMarker = [&](std::string_view marker) {
        return rest.size() >= 2 && std::toupper(static_cast<unsigned char>(rest[0])) == marker[0] &&
               std::toupper(static_cast<unsigned char>(rest[1])) == marker[1];
    };
    if (isMarker("AM") || isMarker("PM")) {
        if (h < 1 || h > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the afternoon is added: 12:30 AM is 00:30 and 12:30
        // PM stays 12:30, or 45000 seconds.
        h = (h % 12) + (isMarker("PM") ? 12 : 0);
        s.pos += 2;
    }
    if (h > 23 || *minute > 59 || second > 59) return std::nullopt;
    return h * 3600 + *minute * 60 + second;
}

// "yyyy-mm-dd" or "dd/mm/yyyy" ("/", "." or "-"); the serial day.
std::optional<int64_t> ScanDate(Scanner& s) {
    const size_t start = s.pos;
    const auto first = s.Number(4);
    if (!first) return std::nullopt;
    // Exactly four leading digits mark a year, so a year before 1000 needs its leading zero in
    // this form.
    const bool yearFirst = s.pos - start == 4;
    char separator = 0;
    if (!s.TakeAny(yearFirst ? "-" : "/.-", separator)) return std::nullopt;
    const auto second = s.Number(2);
    // The separator must be the same both times: 5/3-2020 is refused.
    if (!second || !s.Take(separator)) return std::nullopt;
    const auto third = s.Number(4);
    if (!third) return std::nullopt;
    const int64_t year = yearFirst ? *first : *third;
    const int64_t month = *second;
    const int64_t day = yearFirst ? *third : *first;
    // The order matters: the month is checked before DaysInMonth uses it as an index. Two-digit
    // years fail here too, as no century is assumed.
    if (year < 100 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return DaysFromCivil(year, month, day) - kEpochDays;
}

}  // namespace

// ---- Field reader ------------------------------------------------------------

void FieldReader::ConsumeLineEnd() {
    // Takes \r, \n or the pair as a single line end, so a file with either convention counts its
    // lines alike.
    if (pos_ < bytes_.size() && bytes_[pos_] == '\r') ++pos_;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
    ++line_;
}

// Leading blanks are dropped, while trailing ones of an unquoted field are kept. An empty line
// gives one empty field.
std::string FieldReader::Next() {
    if (AtEnd()) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd, "Input past end of file");
    }
    while (pos_ < bytes_.size() && IsBlank(bytes_[pos_])) ++pos_;
    std::string field;
    if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
        ++pos_;
        while (pos_ < bytes_.size()) {
            const char c = bytes_[pos_++];
            // Text between the closing quote and the next comma or line end is skipped. A quote
            // that is not closed takes in the rest of the input.
            if (c == '"') break;
            // A quoted field may run over several lines, which still have to be counted.
            if (c == '\n') ++line_;
            field += c;
        }
        while (pos_ < bytes_.size() && bytes_[pos_] != ',' && !IsLineEnd(bytes_[pos_])) ++pos_;
    } else {
        const size_t start = pos_;
        while (pos_ < bytes_.size() && bytes_[pos_] != ',' && !IsLineEnd(bytes_[pos_])) ++pos_;
        field.assign(bytes_.substr(start, pos_ - start));
    }
    if (pos_ < bytes_.size()) {
        if (bytes_[pos_] == ',') {
            ++pos_;
            // A comma at the end of a line closes the field and the line together: "a,b," followed
            // by a line end gives a and b, then the first field of the next line, with no empty
            // field between.
            if (pos_ < bytes_.size() && IsLineEnd(bytes_[pos_])) ConsumeLineEnd();
        } else {
            ConsumeLineEnd();
        }
    }
    return field;
}

// Replaces the used-up piece with the next one. An empty piece means the end, which ended_
// remembers so that the source is not asked again.
bool PieceFieldReader::Refill() {
    while (!ended_) {
        piece_ = more_();
        pos_ = 0;
        if (piece_.empty())
            ended_ = true;
        else
            return true;
    }
    return false;
}

void PieceFieldReader::ConsumeLineEnd() {
    // The pair may be split between two pieces, so Have() is asked again before the \n.
    if (Have() && piece_[pos_] == '\r') ++pos_;
    if (Have() && piece_[pos_] == '\n') ++pos_;
}

std::string PieceFieldReader::Next() {
    if (AtEnd()) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd, "Input past end of file");
    }
    while (Have() && IsBlank(piece_[pos_])) ++pos_;
    std::string field;
    if (Have() && piece_[pos_] == '"') {
        ++pos_;
        while (Have()) {
            const char c = piece_[pos_++];
            if (c == '"') break;
            // Characters beyond keep_ are read but not stored, so an overlong field is cut short
            // while the position still reaches its true end.
            if (field.size() < keep_) field += c;
        }
        while (Have() && piece_[pos_] != ',' && !IsLineEnd(piece_[pos_])) ++pos_;
    } else {
        while (Have()) {
            // The run within this piece at once: a long field is mostly runs.
            const size_t start = pos_;
            while (pos_ < piece_.size() && piece_[pos_] != ',' && !IsLineEnd(piece_[pos_])) ++pos_;
            // With room for 10 characters and 8 already stored, a run of 5 adds 2.
            if (field.size() < keep_)
                field.append(piece_.substr(start, std::min(pos_ - start, keep_ - field.size())));
            // Stopping inside the piece means a comma or line end was met; otherwise the field
            // goes on in the next piece.
            if (pos_ < piece_.size()) break;
        }
    }
    if (Have()) {
        if (piece_[pos_] == ',') {
            ++pos_;
            if (Have() && IsLineEnd(piece_[pos_])) ConsumeLineEnd();
        } else {
            ConsumeLineEnd();
        }
    }
    return field;
}

// ---- Numbers -----------------------------------------------------------------

double LayoutNumber(std::string_view field) {
    // Only the decimal form counts here: "&H10" or a "D" exponent are no
    // numbers in a layout file, whatever the shell's own parser takes.
    std::string packed;
    // Blanks are dropped wherever they stand, so "1 234" reads as 1234.
    packed.reserve(field.size());
    for (char c : field) {
        if (!IsBlank(c)) packed += c;
    }
    size_t pos = 0;
    auto digits = [&] {
        const size_t start = pos;
        while (pos < packed.size() && packed[pos] >= '0' && packed[pos] <= '9') ++pos;
        return pos > start;
    };
    const bool negative = pos < packed.size() && packed[pos] == '-';
    if (pos < packed.size() && (packed[pos] == '-' || packed[pos] == '+')) ++pos;
    const size_t start = pos;
    bool any = digits();
    if (pos < packed.size() && packed[pos] == '.') {
        ++pos;
        // digits() must come first: with the operands swapped, "1.5" would skip the call and lose
        // its fraction.
        any = digits() || any;
    }
    // Text without a leading number, such as "abc" or "-", counts as zero and is not an error.
    if (!any) return 0.0;
    // An exponent is taken in only when digits follow it, so "2E" reads as 2; whatever trails the
    // number is ignored.
    size_t end = pos;
    if (pos < packed.size() && (packed[pos] == 'E' || packed[pos] == 'e')) {
        ++pos;
        if (pos < packed.size() && (packed[pos] == '-' || packed[pos] == '+')) ++pos;
        if (digits()) end = pos;
    }
    std::string number = packed.substr(start, end - start);
    // from_chars takes no "+" in the exponent and no bare trailing point.
    if (const size_t e = number.find_first_of("Ee");
        e != std::string::npos && e + 1 < number.size() && number[e + 1] == '+')
        number.erase(e + 1, 1);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large: infinity, so the Integer and Single checks report it; too
        // small: zero.
        const size_t e = number.find_first_of("Ee");
        // from_chars reports both extremes alike, so the exponent's sign tells them apart: 1E-400
        // becomes 0 and 1E400 infinity.
        const bool tiny = e != std::string::npos && number.find('-', e) != std::string::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::optional<int32_t> LayoutInteger(std::string_view field) {
    // Nearly every Integer field of a layout is plain digits with at most a
    // minus: read at once, with the value the general reading gives it.
    const bool negative = !field.empty() && field.front() == '-';
    const std::string_view digits = field.substr(negative ? 1 : 0);
    // Nine digits reach 999999999 at most, which fits an int32_t, so the loop needs no overflow
    // check. Longer, empty or fractional fields take the general way below.
    if (!digits.empty() && digits.size() <= 9 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int32_t value = 0;
        for (char c : digits) value = value * 10 + (c - '0');
        return negative ? -value : value;
    }
    return core::RoundTo<int32_t>(LayoutNumber(field));
}

std::optional<float> LayoutSingle(std::string_view field) {
    const double value = LayoutNumber(field);
    // Checked before the cast, because converting a double outside the float range is undefined.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(value);
}

std::string SingleToLayoutText(float value) {
    if (value == 0.0f || !std::isfinite(value)) return "0";
    std::array<char, 64> buffer{};
    // Seven significant digits, so 0.1f is written as 0.1 and not with its binary tail. Large
    // values get an exponent such as e+07, whose plus sign LayoutNumber removes when reading.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, 7);
    return std::string(buffer.data(), result.ptr);
}

std::string QuoteLayoutText(std::string_view text) {
    // Quotes are added just where the readers would otherwise alter the text: they drop leading
    // blanks, take a leading quote as the start of a quoted field and end a bare field at a comma
    // or line end. A quote further in, as in 5" reel, needs none.
    const bool quote = (!text.empty() && (IsBlank(text.front()) || text.front() == '"')) ||
                       text.find_first_of(",\r\n") != std::string_view::npos;
    if (!quote) return std::string(text);
    // A quoted field ends at its next quote, so a quote inside cannot be
    // kept: it becomes an apostrophe rather than cutting the text short and
    // letting its tail be read as further records.
    std::string out = "\"";
    for (char c : text) out += c == '"' ? '\'' : c;
    out += '"';
    return out;
}

// ---- Date-times --------------------------------------------------------------

std::string DateTimeToLayoutText(DateTime value) {
    if (!std::isfinite(value)) value = 0.0;
    double whole = std::trunc(value);
    int64_t day = static_cast<int64_t>(
        std::clamp(whole, static_cast<double>(kFirstDay), static_cast<double>(kLastDay)));
    // The fraction is measured away from zero on both sides, as Compose builds it: -1.25 gives day
    // -1 and 21600 seconds. A day that was clamped gets midnight.
    int64_t seconds = day == static_cast<int64_t>(whole)
                          ? static_cast<int64_t>(std::llround(std::fabs(value - whole) * 86400.0))
                          : 0;
    // Rounding to whole seconds can fill the day: 1.999999 gives 86400 seconds, which is written
    // as midnight of day 2.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += value < 0 ? -1 : 1;
    }
    std::array<char, 128> buffer{};
    if (day == 0) {
        // A value without a whole-day part is a time of day alone.
        std::snprintf(buffer.data(), buffer.size(), "%02lld:%02lld:%02lld",
                      static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60),
                      static_cast<long long>(seconds % 60));
        return buffer.data();
    }
    const Civil c = CivilFromDays(day + kEpochDays);
    std::snprintf(buffer.data(), buffer.size(), "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                  static_cast<long long>(c.year), static_cast<long long>(c.month),
                  static_cast<long long>(c.day), static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buffer.data();
}

// Accepts a date, a time or a date followed by a time, with blanks around them; an empty field
// gives nullopt.
std::optional<DateTime> LayoutDateTime(std::string_view field) {
    Scanner s{field};
    s.SkipBlanks();
    const size_t start = s.pos;
    int64_t day = 0;
    int64_t seconds = 0;
    if (auto d = ScanDate(s)) {
        day = *d;
        s.SkipBlanks();
        // Once a date is read, anything left must be a time, so a lone "T" after it is refused.
        if (s.Take('T') || s.pos < field.size()) {
            auto t = ScanTime(s);
            if (!t) return std::nullopt;
            seconds = *t;
        }
    } else {
        // ScanDate may already have used digits: for "12:30" it takes the 12 before failing at the
        // colon.
        s.pos = start;
        auto t = ScanTime(s);
        if (!t) return std::nullopt;
        seconds = *t;
    }
    s.SkipBlanks();
    // Leftover text makes the whole field invalid, so no partly read date-time gets through.
    if (s.pos != field.size()) return std::nullopt;
    return Compose(day, seconds);
}

}  // namespace orvex::layoutfiles
