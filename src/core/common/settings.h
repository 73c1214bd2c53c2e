#pragma once
// The keys of the section "StartUpSettings" and their typed reads. Every value
// is text; numbers are written as C-locale decimal text.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/common/status_log.h"
#include "core/common/vb_numbers.h"
#include "platform/secret_store.h"
#include "platform/settings_store.h"

namespace orvex::core {

enum class SettingKind {
    Integer,    // 32-bit
    Integer16,  // 16-bit
    Byte,
    Single,
    Text,
    DateTime,
    // Kept by the desktop keyring, never written to the settings file.
    Secret,
};

// How the program reads a key: the number at the start of its text, strictly
// (a missing or non-numeric value is a failure), as text, or not at all.
enum class SettingRead { Prefix, Strict, Text, Never };

struct SettingKey {
    std::string_view name;
    SettingKind kind;
    SettingRead read;
    std::string_view missing;  // what a missing key stands for
    std::string_view meaning;
};

// The one table of the keys the program uses.
inline constexpr auto StartUpSettingKeys = std::to_array<SettingKey>({
    {"KnownInstances", SettingKind::Integer, SettingRead::Prefix, "0", "count of running copies"},
    {"Inst1", SettingKind::Integer, SettingRead::Prefix, "0", "slot 1: 255 taken, 0 free"},
    {"Inst2", SettingKind::Integer, SettingRead::Prefix, "0", "slot 2: 255 taken, 0 free"},
    {"Inst3", SettingKind::Integer, SettingRead::Prefix, "0", "slot 3: 255 taken, 0 free"},
    {"Inst4", SettingKind::Integer, SettingRead::Prefix, "0", "slot 4: 255 taken, 0 free"},
    {"Inst5", SettingKind::Integer, SettingRead::Prefix, "0", "slot 5: 255 taken, 0 free"},
    {"Inst6", SettingKind::Integer, SettingRead::Prefix, "0", "slot 6: 255 taken, 0 free"},
    {"Inst7", SettingKind::Integer, SettingRead::Prefix, "0", "slot 7: 255 taken, 0 free"},
    {"Inst8", SettingKind::Integer, SettingRead::Prefix, "0", "slot 8: 255 taken, 0 free"},
    {"SaveNameSet", SettingKind::Integer, SettingRead::Prefix, "0", "user name's Save box"},
    {"SavePassSet", SettingKind::Integer, SettingRead::Prefix, "0", "password's Save box"},
    {"SaveName", SettingKind::Text, SettingRead::Text, "", "remembered user name"},
    {"SavePass", SettingKind::Secret, SettingRead::Text, "", "remembered password"},
    {"ResX", SettingKind::Text, SettingRead::Prefix, "0", "resolution width as typed"},
    {"ResY", SettingKind::Text, SettingRead::Prefix, "0", "resolution height as typed"},
    {"Device", SettingKind::Integer, SettingRead::Prefix, "0", "device list position, -1 none"},
    {"Processing", SettingKind::Integer, SettingRead::Prefix, "0", "vertex processing position"},
    {"SwapEffect", SettingKind::Integer, SettingRead::Prefix, "0", "swap effect position"},
    {"Adapters", SettingKind::Integer, SettingRead::Prefix, "0", "adapter list position"},
    {"AA", SettingKind::Integer, SettingRead::Prefix, "0", "anti-aliasing list position"},
    {"Scaling", SettingKind::Integer, SettingRead::Prefix, "0", "scaling list position"},
    {"FullScreen", SettingKind::Integer, SettingRead::Prefix, "0", "full screen 0 or 1"},
    {"Filtering", SettingKind::Integer, SettingRead::Never, "", "written 0 by start-up failures"},
    {"AutoRestart", SettingKind::Integer, SettingRead::Prefix, "0", "non-zero launches at once"},
    {"ExtraVol", SettingKind::Single, SettingRead::Strict, "", "extra sounds volume 0..1"},
    {"MachineVol", SettingKind::Single, SettingRead::Strict, "", "machine volume 0..1"},
    {"MachineMute", SettingKind::Integer, SettingRead::Strict, "", "machine mute 0 or 1"},
    {"ExtraMute", SettingKind::Integer, SettingRead::Strict, "", "extra sounds mute 0 or 1"},
    {"StereoEnable", SettingKind::Integer, SettingRead::Strict, "", "stereo 0 or 1"},
    {"StereoDelay", SettingKind::Integer, SettingRead::Strict, "", "stereo delay, 0 shows 300"},
    {"MiniGamesEnable", SettingKind::Byte, SettingRead::Prefix, "0", "mini games 0 or 1"},
    {"Sounds", SettingKind::Byte, SettingRead::Prefix, "0", "chat sounds 0 or 1"},
    {"Classic", SettingKind::Byte, SettingRead::Prefix, "0", "classic chat window 0 or 1"},
    {"ShowTotal", SettingKind::Integer, SettingRead::Prefix, "0", "running total shown 0 or 1"},
    {"SaveHudPosition", SettingKind::Integer16, SettingRead::Prefix, "0", "chat overlay 0..7"},
    {"SaveHudHeight", SettingKind::Integer16, SettingRead::Prefix, "0", "chat overlay height"},
    {"SaveHudWidth", SettingKind::Integer16, SettingRead::Prefix, "0", "chat overlay width"},
    {"10908Run", SettingKind::Integer, SettingRead::Prefix, "0", "255 after the first launch"},
    {"SessionTime", SettingKind::DateTime, SettingRead::Text, "", "forever play time in days"},
    {"CashIn", SettingKind::Single, SettingRead::Prefix, "0", "forever cash in, meter units"},
    {"CashOut", SettingKind::Single, SettingRead::Prefix, "0", "forever cash out, meter units"},
    {"TokenIn", SettingKind::Single, SettingRead::Prefix, "0", "forever tokens in"},
    {"TokenOut", SettingKind::Single, SettingRead::Prefix, "0", "forever tokens out"},
    {"SLSpins", SettingKind::Single, SettingRead::Prefix, "0", "forever spins"},
    {"AeroEnable", SettingKind::Integer, SettingRead::Prefix, "0", "desktop composition 0 or 1"},
    {"AlphaDisplayFilter", SettingKind::Integer, SettingRead::Prefix, "0", "filter 0..3"},
    {"BackgroundFilter", SettingKind::Integer, SettingRead::Prefix, "0", "filter 0..3"},
    {"DotMatrixFilter", SettingKind::Integer, SettingRead::Prefix, "0", "filter 0..3"},
    {"LampsFilter", SettingKind::Integer, SettingRead::Prefix, "0", "filter 0..3"},
    {"ReelsFilter", SettingKind::Integer, SettingRead::Prefix, "0", "filter 0..3"},
    {"Segs7Filter", SettingKind::Integer, SettingRead::Prefix, "0", "filter 0..3"},
    {"AlphaGfx", SettingKind::Integer, SettingRead::Prefix, "0", "alpha display graphics 0..4"},
    {"ChatOnTop", SettingKind::Integer, SettingRead::Prefix, "0", "chat window on top 0 or 1"},
    {"PlayOnClick", SettingKind::Integer, SettingRead::Prefix, "0", "sound tool option"},
    {"PlayChannelOnClick", SettingKind::Integer, SettingRead::Prefix, "0", "sound tool option"},
    {"OnlineServer", SettingKind::Text, SettingRead::Text, "127.0.0.1", "online server host"},
    {"OnlinePort", SettingKind::Integer, SettingRead::Prefix, "4000", "online server port"},
    {"OnlineCAFile", SettingKind::Text, SettingRead::Text, "", "CA file, empty: pin"},
    {"OnlineServerPin", SettingKind::Text, SettingRead::Text, "", "host:port=certificate hash"},
});

// The table entry of `name` (any case); nullptr for a key not in the table.
const SettingKey* FindSettingKey(std::string_view name);

// The section "StartUpSettings" of a settings store with typed reads.
// Failures throw OrvexError for the caller's entry point to log: 13 ("Type
// mismatch") for a strict read of a non-number, 6 ("Overflow") for a value
// outside the wanted type. Store I/O failures throw std::system_error.
// Keys of kind Secret go to `secrets` instead of the file; without a keyring
// they read as empty text and are not kept.
class StartUpSettings {
public:
    explicit StartUpSettings(platform::SettingsStore& store,
                             platform::SecretStore* secrets = nullptr)
        : store_(store), secrets_(secrets) {}

    platform::SettingsStore& Store() { return store_; }

    std::string ReadText(std::string_view key) const;

    // The number at the start of the text, 0 when there is none; integer types
    // round halves to even ("12abc" -> 12, "2.5" -> 2).
    template <class T>
    T ReadNumber(std::string_view key) const {
        return Convert<T>(Val(ReadText(key)));
    }

    // The whole text as a number; empty or non-numeric text is a failure.
    template <class T>
    T ReadStrict(std::string_view key) const {
        auto number = StrictNumber(ReadText(key));
        if (!number) throw OrvexError(ErrorNumber::TypeMismatch, "Type mismatch");
        return Convert<T>(*number);
    }

    void WriteText(std::string_view key, std::string_view value);
    void WriteInteger(std::string_view key, int64_t value) {
        store_.SaveSetting(key, std::to_string(value));
    }
    void WriteSingle(std::string_view key, float value) {
        store_.SaveSetting(key, SingleText(value));
    }

    // "SessionTime": a duration in days, stored as the date-time that many
    // days after 30 December 1899 in the form "yyyy-mm-dd hh:mm:ss".
    double ReadSessionTime() const { return ParseSessionTime(ReadText("SessionTime")); }
    void WriteSessionTime(double days) { WriteText("SessionTime", SessionTimeText(days)); }

    static std::string SessionTimeText(double days);
    // Reads the form above, a plain number of days, and the local date-time
    // texts of earlier versions: "hh:mm:ss" with an optional AM/PM, and a date
    // d/m/y (m/d/y when only that order is valid; '.' and '-' also separate)
    // or y-m-d, with an optional time after it. Anything else reads as 0.
    static double ParseSessionTime(std::string_view text);

private:
    template <class T>
    static T Convert(double value) {
        if constexpr (std::is_floating_point_v<T>) {
            if (!(std::abs(value) <= static_cast<double>(std::numeric_limits<T>::max())))
                throw OrvexError(ErrorNumber::Overflow, "Overflow");
            return static_cast<T>(value);
        } else {
            auto r = RoundTo<T>(value);
            if (!r) throw OrvexError(ErrorNumber::Overflow, "Overflow");
            return *r;
        }
    }

    platform::SettingsStore& store_;
    platform::SecretStore* secrets_;
};

}  // namespace orvex::core
