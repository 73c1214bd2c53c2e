/*
 * Routes settings to the plain store or the secret store, and converts session times between a
 * count of days and date-time text. ReadText and WriteText look the key up first, and its kind
 * decides which store is used. SessionTimeText writes a day count as year-first text with a
 * 24-hour clock. ParseSessionTime reads that form back, along with plain numbers and several
 * looser date and time forms, by handing the two halves to ParseDate and ParseTime. Text it cannot
 * read becomes 0.0 instead of an error.
 */
#include "core/common/settings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace orvex::core {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr int64_t kSecondsPerDay = 86400;
// The date-time range of the stored form: years 100 to 9999.
constexpr double kFirstDay = -657434.0;
// Ends at the last whole second of year 9999, so rounding to seconds cannot spill into a
// five-digit year.
constexpr double kLastDay = 2958465.0 + 86399.0 / 86400.0;

// Day 0 of the stored form; the fraction is the time of day, so 1.5 is noon on the following day.
sys_days DayZero() {
    return sys_days{year{1899} / 12 / 30};
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits on `separator`; every field must be 1 to 4 decimal digits.
std::optional<std::vector<int>> Fields(std::string_view text, char separator) {
    std::vector<int> fields;
    size_t pos = 0;
    for (;;) {
        size_t end = text.find(separator, pos);
        std::string_view field =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // The four-digit limit also keeps the sum within 9999, far from int overflow. A doubled or
        // trailing separator leaves an empty field and fails the whole text.
        if (field.empty() || field.size() > 4) return std::nullopt;
        int value = 0;
        for (char c : field) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        fields.push_back(value);
        if (end == std::string_view::npos) return fields;
        pos = end + 1;
    }
}

std::optional<int64_t> ParseDate(std::string_view text) {
    char separator = 0;
    for (char c : {'/', '-', '.'}) {
        // The last match in the list wins. Mixed separators fail later, because Fields then meets
        // a character that is not a digit.
        if (text.find(c) != std::string_view::npos) separator = c;
    }
    if (separator == 0) return std::nullopt;
    auto fields = Fields(text, separator);
    if (!fields || fields->size() != 3) return std::nullopt;
    int y = 0, m = 0, d = 0;
    // A separator at index 4 means a four-digit year leads; otherwise the order is day, month,
    // year.
    bool yearFirst = text.find(separator) == 4;
    if (yearFirst) {
        y = (*fields)[0];
        m = (*fields)[1];
        d = (*fields)[2];
    } else {
        d = (*fields)[0];
        m = (*fields)[1];
        y = (*fields)[2];
        // Day first is the default, and the two swap only when the month is impossible: 3/25
        // becomes day 25 of month 3, while 3/4 stays day 3 of month 4.
        if (m > 12 && d <= 12) std::swap(d, m);
        // Two-digit years as the classic date conversion reads them.
        if (text.size() - text.rfind(separator) - 1 <= 2) y += y < 30 ? 2000 : 1900;
    }
    year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    // Rejects month or day 0 and days beyond the month's length, leap years included.
    if (!date.ok()) return std::nullopt;
    return (sys_days{date} - DayZero()).count();
}

std::optional<int64_t> ParseTime(std::string_view text) {
    std::optional<bool> afternoon;
    std::string_view clock = text;
    if (clock.size() > 2) {
        std::string_view suffix = clock.substr(clock.size() - 2);
        if (EqualNoCase(suffix, "AM") || EqualNoCase(suffix, "PM")) {
            afternoon = EqualNoCase(suffix, "PM");
            clock = Trim(clock.substr(0, clock.size() - 2));
        }
    }
    auto fields = Fields(clock, ':');
    if (!fields || fields->size() < 2 || fields->size() > 3) return std::nullopt;
    int h = (*fields)[0], m = (*fields)[1], s = fields->size() == 3 ? (*fields)[2] : 0;
    if (afternoon) {
        if (h < 1 || h > 12) return std::nullopt;
        // 12 wraps to 0 before the half day is added: 12:05 AM gives hour 0 and 12:05 PM gives
        // hour 12.
        h = h % 12 + (*afternoon ? 12 : 0);
    }
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return int64_t{h} * 3600 + m * 60 + s;
}

}  // namespace

const SettingKey* FindSettingKey(std::string_view name) {
    for (const SettingKey& key : StartUpSettingKeys) {
        if (EqualNoCase(key.name, name)) return &key;
    }
    return nullptr;
}

std::string StartUpSettings::ReadText(std::string_view key) const {
    const SettingKey* known = FindSettingKey(key);
    // Secrets are looked up under the table's spelling, so the caller's letter case does not
    // matter. With no secret store the read gives empty text and does not fall back to the plain
    // store.
    if (known && known->kind == SettingKind::Secret)
        return secrets_ ? secrets_->Lookup(known->name) : std::string();
    return store_.GetSetting(key);
}

void StartUpSettings::WriteText(std::string_view key, std::string_view value) {
    const SettingKey* known = FindSettingKey(key);
    if (!known || known->kind != SettingKind::Secret) {
        store_.SaveSetting(key, value);
        return;
    }
    // Without a secret store the value is dropped; it must not land in the plain settings.
    if (!secrets_) return;
    if (value.empty()) {
        secrets_->Clear(known->name);
    } else {
        secrets_->Store(known->name, value);
    }
}

std::string StartUpSettings::SessionTimeText(double days) {
    // Must come before the clamp, which would let a NaN through.
    if (!std::isfinite(days)) days = 0.0;
    days = std::clamp(days, kFirstDay, kLastDay);
    auto seconds = static_cast<int64_t>(std::llround(days * kSecondsPerDay));
    // Division truncates toward zero, so a negative remainder needs one day less. -0.25 is -21600
    // seconds: the day index becomes -1 and the second of day 64800, which is 18:00 on the day
    // before day 0.
    int64_t dayIndex = seconds / kSecondsPerDay - (seconds % kSecondsPerDay < 0 ? 1 : 0);
    int64_t secondOfDay = seconds - dayIndex * kSecondsPerDay;
    year_month_day date{DayZero() + std::chrono::days{dayIndex}};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60));
    return text;
}

double StartUpSettings::ParseSessionTime(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return 0.0;
    // Numbers are tried first, because the point in "45000.5" would otherwise mark the text as a
    // date and the result would be 0.0.
    if (auto number = StrictNumber(text)) return std::clamp(*number, kFirstDay, kLastDay);
    std::string_view datePart;
    std::string_view timePart = text;
    size_t split = text.find_first_of(" T");
    // npos is the largest value, so a date with no clock passes this test, while a time alone, or
    // text with neither mark, goes whole to ParseTime.
    if (text.find_first_of("/.-") < text.find(':')) {
        // A date first, then an optional time after a blank or ISO 'T'.
        datePart = text.substr(0, split);
        timePart =
            split == std::string_view::npos ? std::string_view{} : Trim(text.substr(split + 1));
    }
    std::optional<int64_t> days =
        datePart.empty() ? std::optional<int64_t>(0) : ParseDate(datePart);
    std::optional<int64_t> seconds =
        timePart.empty() ? std::optional<int64_t>(0) : ParseTime(timePart);
    if (!days || !seconds) return 0.0;
    // The time is added even when the day is negative, mirroring SessionTimeText: day -1 at 18:00
    // gives -1 + 0.75 = -0.25.
    return static_cast<double>(*days) + static_cast<double>(*seconds) / kSecondsPerDay;
}

}  // namespace orvex::core
