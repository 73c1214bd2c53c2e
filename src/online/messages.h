/*
 * Encode turns a variant holding one message into bytes, and the two decoders turn bytes back into
 * a variant. A struct takes part only as an alternative of ServerMessage or ClientMessage, so a
 * new message needs both the struct and its entry there. The order of calls inside a Visit is the
 * wire format itself: swapping two lines changes what the other side reads. Deflate and Inflate
 * serve the saved states that some messages carry compressed, next to the length minus 1 that
 * Inflate takes as its upperBound.
 */
#pragma once
// Every message of the online protocol in both directions, each a plain
// struct with its id and one Visit that lists its fields in wire order. The
// same Visit drives the encoder and the decoder, so the two cannot drift.
// The two id spaces are separate: 1 is chat both ways, 13 exists only
// towards the server.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "online/message_buffer.h"

namespace orvex::online {

// Table sizes the client keeps; a message announcing more is refused.
inline constexpr size_t kRaffleTicketCells = 50;
// This and kRomNameSlots size arrays that Visit walks in full, with no count on the wire. Changing
// either one changes the message layout, not merely a limit.
inline constexpr size_t kHighScoreEntries = 10;
inline constexpr size_t kRomNameSlots = 4;

namespace server_msg {

struct Chat {
    static constexpr uint8_t kId = 1;
    std::string text;
    // S is deduced, so the same body accepts a const message, as Encode receives it, and a mutable
    // one whose fields a decoder fills.
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Text(s.text);
    }
    bool operator==(const Chat&) const = default;
};

struct LoginRequest {
    static constexpr uint8_t kId = 2;
    int32_t requestNumber = 0;
    int32_t lowestVersion = 0;
    // These carry no named meaning but hold their place on the wire, so they must still be visited
    // or the message would come out three integers short. They are zero unless set.
    std::array<int32_t, 3> unused{};
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.requestNumber);
        v.Integer(s.lowestVersion);
        for (auto& u : s.unused) v.Integer(u);
    }
    bool operator==(const LoginRequest&) const = default;
};

struct LoginOk {
    static constexpr uint8_t kId = 4;
    int32_t userId = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.userId);
    }
    bool operator==(const LoginOk&) const = default;
};

// Visit passes the reason through without a range check, so a reader must be ready for a value
// outside the three constants.
struct LoginFailed {
    static constexpr uint8_t kId = 5;
    static constexpr int32_t kNoSuchUser = 2;
    static constexpr int32_t kWrongPassword = 1;
    // The password was not checked: too many failures came lately. A
    // client reads it as it reads every reason but 2, as a password error.
    static constexpr int32_t kNotChecked = 3;
    std::string userName;
    int32_t reason = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Text(s.userName);
        v.Integer(s.reason);
    }
    bool operator==(const LoginFailed&) const = default;
};

// Indexes of the four updatable files, in the order the offer lists them.
enum UpdateFile : size_t { kAutoUpdater = 0, kEmulator = 1, kComponentPack = 2, kSoundPack = 3 };

// The arrays and the hashes are indexed by UpdateFile. The `kind` of a RequestChunk numbers the
// same files differently: the auto-updater is index 0 here but kind 4 there.
struct UpdateOffer {
    static constexpr uint8_t kId = 6;
    std::array<int32_t, 4> versions{};
    // A file of 1000 bytes is announced as 999, so the length is the value plus 1.
    std::array<int32_t, 4> upperBounds{};  // each file's length minus 1
    // The SHA-256 of each file in the same order, 32 bytes each, after the
    // fields every reader knows; a client checks a download against it.
    // Empty when the server sent none.
    std::vector<uint8_t> sha256;
    // The digests lie back to back, the one for file i starting at i * 32. The sound pack, index
    // 3, has bytes 96 to 127 of the 128.
    static constexpr size_t kHashBytes = 32;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        for (auto& x : s.versions) v.Integer(x);
        for (auto& x : s.upperBounds) v.Integer(x);
        // This has to stay the last call. The hashes may be absent, and a field placed after them
        // could then not be told from their first bytes.
        v.TrailingBytes(s.sha256, 4 * kHashBytes);
    }
    bool operator==(const UpdateOffer&) const = default;
};

// A chunk does not say which file it belongs to. Only RequestChunk carries a kind, so the receiver
// must remember what it asked for.
struct DownloadChunk {
    static constexpr uint8_t kId = 7;
    int32_t offset = 0;
    std::vector<uint8_t> bytes;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.offset);
        v.UpperBoundBytes(s.bytes);
    }
    bool operator==(const DownloadChunk&) const = default;
};

struct ArcadeEntry {
    std::string name;
    std::string hostName;
    int32_t arcadeId = 0;
    int32_t unused1 = 0;
    int32_t unused2 = 0;
    int32_t rating = 0;
    int32_t players = 0;
    // The shortest possible entry: two empty texts of 4 bytes each and five integers of 4, which
    // is 4 + 4 + 20 = 28. A list of n entries thus needs at least n * 28 bytes, a bound to hold an
    // announced count against. It must follow every change to the fields in Visit.
    static constexpr size_t kMinBytes = 4 + 4 + 5 * 4;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Text(s.name);
        v.Text(s.hostName);
        v.Integer(s.arcadeId);
        v.Integer(s.unused1);
        v.Integer(s.unused2);
        v.Integer(s.rating);
        v.Integer(s.players);
    }
    bool operator==(const ArcadeEntry&) const = default;
};

struct ArcadeList {
    static constexpr uint8_t kId = 9;
    std::vector<ArcadeEntry> arcades;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.List(s.arcades);
    }
    bool operator==(const ArcadeList&) const = default;
};

struct GameEntry {
    std::string machineName;
    std::string manufacturer;
    std::string settings;
    std::string layoutAuthor;
    int32_t status = 0;  // 0 being played, 1 available to play
    uint8_t techType = 0;
    int32_t gameId = 0;
    // Four empty texts, `status`, the single byte of `techType` and `gameId` make 16 + 4 + 1 + 4 =
    // 25 bytes. As in ArcadeEntry, it has to be kept in step with Visit.
    static constexpr size_t kMinBytes = 4 * 4 + 4 + 1 + 4;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Text(s.machineName);
        v.Text(s.manufacturer);
        v.Text(s.settings);
        v.Text(s.layoutAuthor);
        v.Integer(s.status);
        v.Byte(s.techType);
        v.Integer(s.gameId);
    }
    bool operator==(const GameEntry&) const = default;
};

struct ArcadeGames {
    static constexpr uint8_t kId = 11;
    std::vector<GameEntry> games;
    std::vector<uint8_t> picture;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.List(s.games);
        // The picture comes after a list whose entries vary in length, so its position is known
        // only once all the games have been read.
        v.LengthBytes(s.picture);
    }
    bool operator==(const ArcadeGames&) const = default;
};

using RomNames = std::array<std::string, kRomNameSlots>;

struct GameDetails {
    static constexpr uint8_t kId = 16;
    int32_t timesPlayed = 0;
    OleDate lastPlayed = 0;
    int32_t maintenanceRating = 0;
    int32_t layoutRating = 0;
    int32_t manufactureYear = 0;
    int32_t layoutVersion = 0;
    RomNames programRoms, soundRoms, dotMatrixRoms;
    std::string thanks;
    std::string layoutName;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.timesPlayed);
        v.Date(s.lastPlayed);
        v.Integer(s.maintenanceRating);
        v.Integer(s.layoutRating);
        v.Integer(s.manufactureYear);
        v.Integer(s.layoutVersion);
        // The names go out as three runs of four: all program names, then all sound names, then
        // all dot matrix names. No counts are sent, so an unused slot still takes its place as an
        // empty text. ChallengeDetails orders its names differently.
        for (auto& t : s.programRoms) v.Text(t);
        for (auto& t : s.soundRoms) v.Text(t);
        for (auto& t : s.dotMatrixRoms) v.Text(t);
        v.Text(s.thanks);
        v.Text(s.layoutName);
    }
    bool operator==(const GameDetails&) const = default;
};

// A saved state travels as a zlib stream of all its bytes; `stateUpperBound`
// is the state's length minus 1.
struct TakeOverGame {
    static constexpr uint8_t kId = 18;
    uint8_t status = 0;  // 0: someone else plays it
    // Measures the state after inflating, not `compressed`: 4999 here means that Inflate has to
    // give 5000 bytes.
    int32_t stateUpperBound = 0;
    uint8_t onlineMode = 0;
    int32_t layoutVersion = 0;
    std::vector<uint8_t> compressed;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        // Carries the compressed length from LengthOf to BytesAndPad, because `onlineMode` and
        // `layoutVersion` stand on the wire between the length and the bytes. As a local and not a
        // field, it cannot be set by a caller to something that disagrees with the vector.
        int32_t m = 0;
        v.Byte(s.status);
        v.Integer(s.stateUpperBound);
        v.LengthOf(s.compressed, m);
        v.Byte(s.onlineMode);
        v.Integer(s.layoutVersion);
        v.BytesAndPad(s.compressed, m);
    }
    bool operator==(const TakeOverGame&) const = default;
};

// Only three spare integers travel, so the id alone tells the receiver what happened.
struct GameEnd {
    static constexpr uint8_t kId = 22;
    std::array<int32_t, 3> unused{};
    template <class S, class V>
    static void Visit(S& s, V& v) {
        for (auto& u : s.unused) v.Integer(u);
    }
    bool operator==(const GameEnd&) const = default;
};

// Unlike TakeOverGame, this has no separate `stateUpperBound` and no compressed field. The state
// is visited with the same call as the bytes of a DownloadChunk.
struct StateDownload {
    static constexpr uint8_t kId = 29;
    std::vector<uint8_t> state;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.UpperBoundBytes(s.state);
    }
    bool operator==(const StateDownload&) const = default;
};

struct Gift {
    static constexpr uint8_t kId = 31;
    // Test this against 0 and not against 1, since every nonzero value means a refund.
    uint8_t kind = 0;  // 0 gift, any other refund
    Currency amount;
    Currency balance;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Byte(s.kind);
        v.Money(s.amount);
        v.Money(s.balance);
    }
    bool operator==(const Gift&) const = default;
};

// Has no kId and is in neither variant. The messages that hold a table call this Visit with their
// own visitor, so score and name land in line with the fields around them.
struct HighScore {
    Currency score;
    // An unused place is recognised by these four letters, not by an empty string or by a score of
    // zero.
    std::string name;  // "NULL": no score yet
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Money(s.score);
        v.Text(s.name);
    }
    bool operator==(const HighScore&) const = default;
};

struct ChallengeRoms {
    std::string program, sound, dotMatrix;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Text(s.program);
        v.Text(s.sound);
        v.Text(s.dotMatrix);
    }
    bool operator==(const ChallengeRoms&) const = default;
};

using HighScoreTable = std::array<HighScore, kHighScoreEntries>;

// Nothing in this message has a count in front: ten scores and four sets of rom names are visited
// whether or not they are in use, and the three closing texts follow directly.
struct ChallengeDetails {
    static constexpr uint8_t kId = 33;
    int32_t unused = 0;
    Currency pot;
    OleDate endTime = 0;
    Currency creditAmount;
    HighScoreTable highScores;
    std::array<ChallengeRoms, kRomNameSlots> roms;
    std::string machineName;
    std::string settings;
    std::string layoutName;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.unused);
        v.Money(s.pot);
        v.Date(s.endTime);
        v.Money(s.creditAmount);
        for (auto& h : s.highScores) HighScore::Visit(h, v);
        // Goes slot by slot: program, sound and dot matrix name of slot 0, then the three of slot
        // 1, and so on. GameDetails sends the same kind of names grouped by type, so the two loops
        // cannot be exchanged.
        for (auto& r : s.roms) ChallengeRoms::Visit(r, v);
        v.Text(s.machineName);
        v.Text(s.settings);
        v.Text(s.layoutName);
    }
    bool operator==(const ChallengeDetails&) const = default;
};

struct ChallengeStart {
    static constexpr uint8_t kId = 35;
    int32_t stateUpperBound = 0;
    uint8_t challengeMode = 0;
    std::vector<uint8_t> compressed;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        // As in TakeOverGame, the length is visited apart from the bytes, here with
        // `challengeMode` between them, so it has to be kept until BytesAndPad.
        int32_t m = 0;
        v.Integer(s.stateUpperBound);
        v.LengthOf(s.compressed, m);
        v.Byte(s.challengeMode);
        v.BytesAndPad(s.compressed, m);
    }
    bool operator==(const ChallengeStart&) const = default;
};

// The ten entries have the same layout as in ChallengeDetails, so a change to HighScore::Visit
// alters both messages.
struct ChallengeEnd {
    static constexpr uint8_t kId = 37;
    HighScoreTable highScores;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        for (auto& h : s.highScores) HighScore::Visit(h, v);
    }
    bool operator==(const ChallengeEnd&) const = default;
};

struct StartBingo {
    static constexpr uint8_t kId = 100;
    // The cell at row 1, column 2 is byte 1 * 5 + 2 = 7, which is how MiniGames::StartBingo
    // unpacks it.
    std::array<uint8_t, 15> card{};  // row 0 columns 0 to 4, then rows 1 and 2
    uint8_t fullHouseBalls = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        for (auto& c : s.card) v.Byte(c);
        v.Byte(s.fullHouseBalls);
    }
    bool operator==(const StartBingo&) const = default;
};

// Visit accepts any byte here. The range of 1 to 90 is checked later, in MiniGames::CallBingoBall,
// so a decoded message may still hold 0 or 200.
struct CallBingoBall {
    static constexpr uint8_t kId = 101;
    uint8_t ball = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Byte(s.ball);
    }
    bool operator==(const CallBingoBall&) const = default;
};

// The stage is not checked here either. MiniGames::SetBingoStage stores whatever comes and opens
// the call button for stages 1, 2, 3 and 6.
struct SetBingoStage {
    static constexpr uint8_t kId = 102;
    uint8_t stage = 0;
    uint8_t unused = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Byte(s.stage);
        v.Byte(s.unused);
    }
    bool operator==(const SetBingoStage&) const = default;
};

struct BingoWinners {
    static constexpr uint8_t kId = 104;
    std::vector<std::string> names;
    // MiniGames::ShowBingoWinners accepts 0 to 3 and drops the whole message, names included, for
    // anything higher.
    uint8_t sound = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.ByteCountedTexts(s.names);
        v.Byte(s.sound);
    }
    bool operator==(const BingoWinners&) const = default;
};

// The id is the whole message. The empty Visit is still needed so that code written for all
// alternatives of the variant compiles for this one too, and any two values compare equal.
struct EndBingo {
    static constexpr uint8_t kId = 105;
    template <class S, class V>
    static void Visit(S&, V&) {}
    bool operator==(const EndBingo&) const = default;
};

struct BingoNumber {
    static constexpr uint8_t kId = 106;
    uint8_t number = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Byte(s.number);
    }
    bool operator==(const BingoNumber&) const = default;
};

struct StartRaffle {
    static constexpr uint8_t kId = 107;
    std::vector<int32_t> tickets;  // at most kRaffleTicketCells
    // 25000 stands for 2.50 pounds. MiniGames::StartRaffle reads the 32 bits as unsigned, so a
    // value with the top bit set becomes a large prize and not a negative one.
    int32_t prize = 0;             // units of 1/10000 pound
    template <class S, class V>
    static void Visit(S& s, V& v) {
        // Passing the limit to the visitor lets an oversized list be refused during reading,
        // before anything copies it into the fixed ticket table.
        v.IntegerList(s.tickets, kRaffleTicketCells);
        v.Integer(s.prize);
    }
    bool operator==(const StartRaffle&) const = default;
};

struct WinRaffle {
    static constexpr uint8_t kId = 108;
    int32_t winningNumber = 0;
    int32_t won = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.winningNumber);
        v.Integer(s.won);
    }
    bool operator==(const WinRaffle&) const = default;
};

struct EndRaffle {
    static constexpr uint8_t kId = 109;
    template <class S, class V>
    static void Visit(S&, V&) {}
    bool operator==(const EndRaffle&) const = default;
};

struct StartSpin {
    static constexpr uint8_t kId = 110;
    // Any nonzero value marks a jackpot spin.
    int32_t jackpotFlag = 0;
    // Present on the wire only for a jackpot spin.
    Currency communityJackpot;
    Currency singleJackpot;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.jackpotFlag);
        // The flag has to be visited first, because a decoder needs its value to know whether the
        // amounts follow. The same test when encoding leaves the amounts out, so whatever they
        // hold with a flag of 0 is not sent.
        if (s.jackpotFlag != 0) {
            v.Money(s.communityJackpot);
            v.Money(s.singleJackpot);
        }
    }
    // Compares the two amounts even when the flag is 0. A message with flag 0 and a nonzero amount
    // therefore differs from its own decoded copy, whose amounts keep their initial values.
    bool operator==(const StartSpin&) const = default;
};

}  // namespace server_msg

namespace client_msg {

// Has the id and layout of server_msg::Chat but is a type of its own, so it fits into a
// ClientMessage and not into a ServerMessage.
struct Chat {
    static constexpr uint8_t kId = 1;
    std::string text;  // "<player name>:><typed text>"
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Text(s.text);
    }
    bool operator==(const Chat&) const = default;
};

// The one struct besides Chat in this namespace without a user id: the client learns its id from
// LoginOk, which answers a login that succeeded.
struct LoginReply {
    static constexpr uint8_t kId = 3;
    int32_t requestNumber = 0;
    std::string userName;
    std::string password;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.requestNumber);
        v.Text(s.userName);
        v.Text(s.password);
    }
    bool operator==(const LoginReply&) const = default;
};

// Messages that carry only the user id, or the user id and further integers.
template <uint8_t Id>
struct UserOnly {
    // Taking the id from the template argument makes each alias a distinct type, although the
    // layouts are the same. The variant needs that to tell RequestArcadeList from AbortGame; two
    // aliases with one number would be a single type.
    static constexpr uint8_t kId = Id;
    int32_t userId = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.userId);
    }
    bool operator==(const UserOnly&) const = default;
};

// Ids 10, 32 and 34 share this layout, so a field added here changes all three messages at once.
template <uint8_t Id>
struct UserArcade {
    static constexpr uint8_t kId = Id;
    int32_t userId = 0;
    int32_t arcadeId = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.userId);
        v.Integer(s.arcadeId);
    }
    bool operator==(const UserArcade&) const = default;
};

// Shared by ids 15, 17, 21 and 27. The ids run from the widest to the narrowest: user, arcade,
// game.
template <uint8_t Id>
struct UserGame {
    static constexpr uint8_t kId = Id;
    int32_t userId = 0;
    int32_t arcadeId = 0;
    int32_t gameId = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.userId);
        v.Integer(s.arcadeId);
        v.Integer(s.gameId);
    }
    bool operator==(const UserGame&) const = default;
};

template <uint8_t Id>
struct MoneyEvent {
    static constexpr uint8_t kId = Id;
    int32_t userId = 0;
    int32_t arcadeId = 0;
    int32_t gameId = 0;
    // Whole pence, unlike the Currency fields, which count 1/10000 pound. Fifty pence is 50 here
    // and would be 5000 in a Currency.
    int32_t pence = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.userId);
        v.Integer(s.arcadeId);
        v.Integer(s.gameId);
        v.Integer(s.pence);
    }
    bool operator==(const MoneyEvent&) const = default;
};

using RequestArcadeList = UserOnly<8>;
using RequestArcadeInfo = UserArcade<10>;
using RequestUpdateInfo = UserOnly<12>;

struct RequestChunk {
    static constexpr uint8_t kId = 13;
    int32_t userId = 0;
    // Counts from 1 and so is not an UpdateFile index. Kinds 1 to 3 equal their index, but 4
    // stands for index 0; kind % 4 gives the index in all four cases.
    int32_t kind = 0;  // 1 emulator, 2 component pack, 3 sound pack, 4 auto-updater
    int32_t offset = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.userId);
        v.Integer(s.kind);
        v.Integer(s.offset);
    }
    bool operator==(const RequestChunk&) const = default;
};

struct ScreenState {
    static constexpr uint8_t kId = 14;
    int32_t userId = 0;
    uint8_t state = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.userId);
        v.Byte(s.state);
    }
    bool operator==(const ScreenState&) const = default;
};

using RequestGameDetails = UserGame<15>;
using RequestGameStart = UserGame<17>;

// The whole saved state, zlib-compressed; `stateUpperBound` is its length
// minus 1.
struct GameState {
    static constexpr uint8_t kId = 19;
    int32_t userId = 0;
    int32_t arcadeId = 0;
    int32_t gameId = 0;
    int32_t stateUpperBound = 0;
    std::vector<uint8_t> compressed;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        // Length and bytes are neighbours here, yet the pair of calls used by TakeOverGame is
        // kept, so the compressed bytes and what pads them are treated alike in both directions.
        int32_t length = 0;
        v.Integer(s.userId);
        v.Integer(s.arcadeId);
        v.Integer(s.gameId);
        v.Integer(s.stateUpperBound);
        v.LengthOf(s.compressed, length);
        v.BytesAndPad(s.compressed, length);
    }
    bool operator==(const GameState&) const = default;
};

using GameStarted = UserGame<21>;
using CoinIn = MoneyEvent<23>;
using CoinOut = MoneyEvent<24>;
using TokenIn = MoneyEvent<25>;
using TokenOut = MoneyEvent<26>;
using RequestTotal = UserGame<27>;
using AbortGame = UserOnly<28>;

// Opens with the same three ids as UserGame, but is written out because a text follows them.
struct DataCaptureMessage {
    static constexpr uint8_t kId = 30;
    int32_t userId = 0;
    int32_t arcadeId = 0;
    int32_t gameId = 0;
    std::string text;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.userId);
        v.Integer(s.arcadeId);
        v.Integer(s.gameId);
        v.Text(s.text);
    }
    bool operator==(const DataCaptureMessage&) const = default;
};

using RequestChallengeDetails = UserArcade<32>;
using RequestChallengeStart = UserArcade<34>;

struct ChallengeTotal {
    static constexpr uint8_t kId = 36;
    int32_t userId = 0;
    int32_t arcadeId = 0;
    // A Currency and not pence as in MoneyEvent: 1.50 pounds is 15000 here.
    Currency runningTotal;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.userId);
        v.Integer(s.arcadeId);
        v.Money(s.runningTotal);
    }
    bool operator==(const ChallengeTotal&) const = default;
};

struct MiniGamesEnable {
    static constexpr uint8_t kId = 99;
    int32_t userId = 0;
    uint8_t value = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.userId);
        v.Byte(s.value);
    }
    bool operator==(const MiniGamesEnable&) const = default;
};

using CallForBingo = UserOnly<103>;

// MiniGames::SendSpinResults fills this by position, so the order of the members matters to that
// call as well as to Visit.
struct SpinResults {
    static constexpr uint8_t kId = 112;
    int32_t userId = 0;
    Currency spinWin;
    int32_t spinWinKind = 0;
    template <class S, class V>
    static void Visit(S& s, V& v) {
        v.Integer(s.userId);
        v.Money(s.spinWin);
        v.Integer(s.spinWinKind);
    }
    bool operator==(const SpinResults&) const = default;
};

}  // namespace client_msg

using ServerMessage =
    std::variant<server_msg::Chat, server_msg::LoginRequest, server_msg::LoginOk,
                 server_msg::LoginFailed, server_msg::UpdateOffer, server_msg::DownloadChunk,
                 server_msg::ArcadeList, server_msg::ArcadeGames, server_msg::GameDetails,
                 server_msg::TakeOverGame, server_msg::GameEnd, server_msg::StateDownload,
                 server_msg::Gift, server_msg::ChallengeDetails, server_msg::ChallengeStart,
                 server_msg::ChallengeEnd, server_msg::StartBingo, server_msg::CallBingoBall,
                 server_msg::SetBingoStage, server_msg::BingoWinners, server_msg::EndBingo,
                 server_msg::BingoNumber, server_msg::StartRaffle, server_msg::WinRaffle,
                 server_msg::EndRaffle, server_msg::StartSpin>;

using ClientMessage =
    std::variant<client_msg::Chat, client_msg::LoginReply, client_msg::RequestArcadeList,
                 client_msg::RequestArcadeInfo, client_msg::RequestUpdateInfo,
                 client_msg::RequestChunk, client_msg::ScreenState, client_msg::RequestGameDetails,
                 client_msg::RequestGameStart, client_msg::GameState, client_msg::GameStarted,
                 client_msg::CoinIn, client_msg::CoinOut, client_msg::TokenIn, client_msg::TokenOut,
                 client_msg::RequestTotal, client_msg::AbortGame, client_msg::DataCaptureMessage,
                 client_msg::RequestChallengeDetails, client_msg::RequestChallengeStart,
                 client_msg::ChallengeTotal, client_msg::MiniGamesEnable, client_msg::CallForBingo,
                 client_msg::SpinResults>;

// The alternative that the variant holds decides which id is sent. A struct can be passed
// directly, since it converts only to the variant that lists it.
std::vector<uint8_t> Encode(const ServerMessage& message);
std::vector<uint8_t> Encode(const ClientMessage& message);

// nullopt for an id that is not in the table; ProtocolError for a message
// whose fields do not fit its bytes. Bytes after the last field are ignored.
std::optional<ServerMessage> DecodeServerMessage(std::span<const uint8_t> bytes);
// The bytes do not tell their direction, so the caller has to pick the right decoder. Id 1 is a
// chat in both, while id 13 is a RequestChunk here and nullopt from DecodeServerMessage.
std::optional<ClientMessage> DecodeClientMessage(std::span<const uint8_t> bytes);

// The bingo, raffle and spin messages (ids 100 to 110) of a server, read as
// far as they go: a field past the message's end keeps its initial value and
// calls `missing` once. Too many tickets are still a ProtocolError.
bool IsMiniGameMessage(uint8_t id);
// A SetBingoStage that ends after its stage gives `unused` as 0 and one call of `missing`. A
// StartSpin without even its flag also gives one call: the flag stays 0, so the amounts are not
// visited at all. Id 103 lies inside the range but belongs to the client's CallForBingo.
std::optional<ServerMessage> DecodeMiniGameMessage(std::span<const uint8_t> bytes,
                                                   const std::function<void()>& missing);

// zlib over all of a saved state's bytes. Inflate gives upperBound + 1 bytes
// from a stream of all of them or of all but the last, which is then 0; it
// refuses any other length and a size beyond `cap`.
std::vector<uint8_t> Deflate(std::span<const uint8_t> state);
// With an upperBound of 9 the result has 10 bytes: a stream of 10 gives them as they are, a stream
// of 9 gets a final 0, and one of 8 or 11 is refused. `cap` limits the size that a received
// upperBound can ask for.
std::optional<std::vector<uint8_t>> Inflate(std::span<const uint8_t> compressed, int32_t upperBound,
                                            size_t cap);

using Sha256Digest = std::array<uint8_t, 32>;
// The digest has the length of UpdateOffer::kHashBytes, so it can be compared with the 32 bytes at
// index * 32 in the offer's `sha256`.
Sha256Digest Sha256(std::span<const uint8_t> bytes);

}  // namespace orvex::online
