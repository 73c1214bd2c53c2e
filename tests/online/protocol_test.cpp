// The message protocol: every message of both tables through the encoder
// and back, the field kinds, and messages and frames that lie about their
// sizes.

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <new>

#include "core/common/settings.h"
#include "online/messages.h"
#include "platform/net/frame_codec.h"

// Counts the bytes allocated by this test program, so that a test can show
// that a lying count was refused before anything was reserved for it.
namespace {
// A running total that freeing does not reduce, so the difference between two readings is
// everything requested in between, even if it was released again. Atomic because any thread may
// allocate.
std::atomic<size_t> gAllocated{0};
}
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Replaces the global operator for the whole program, the standard library's containers included.
// The array form needs no version of its own, since by default it calls this one.
void* operator new(size_t n) {
    gAllocated += n;
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // return a usable pointer for size zero.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Must be replaced together with operator new: the memory comes from malloc, so it has to go back
// through free.
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may call this sized form instead of the plain one, so both must release memory the
// same way.
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace orvex::online {
namespace {

namespace sm = server_msg;
namespace cm = client_msg;

// Takes ints so that values such as 0xFF and characters can stand in one list without narrowing
// errors. Each is cut to its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// Samples for the round trip, several with an empty and a filled variant because lists and texts
// fail most easily at their ends. Nothing checks that the list is complete, so a new message must
// be added here by hand to be covered.
std::vector<ServerMessage> EveryServerMessage() {
    sm::ChallengeDetails challenge;
    challenge.pot = Currency{5'000'000};
    challenge.endTime = 45000.75;
    // Negative, so that the sign has to survive the eight-byte field.
    challenge.creditAmount = Currency{-10000};
    // Each score has its own amount, and only the first has a real name, so a shifted or repeated
    // table entry would not compare equal.
    for (size_t i = 0; i < challenge.highScores.size(); ++i)
        challenge.highScores[i] = {Currency{static_cast<int64_t>(i) * 100}, i ? "NULL" : "ann"};
    challenge.roms[0] = {"p1.bin", "s1.bin", "NULL"};
    challenge.machineName = "Club Reels";
    challenge.layoutName = "club";
    sm::ChallengeEnd end;
    end.highScores = challenge.highScores;
    return {
        sm::Chat{"bob:>hello £5"},
        sm::Chat{""},
        sm::LoginRequest{7, 10914, {1, 2, 3}},
        sm::LoginOk{42},
        sm::LoginFailed{"bob", 2},
        sm::UpdateOffer{{1, 2, 3, 4}, {99, 0, -1, 65535}},
        sm::DownloadChunk{16384, {9}},
        sm::DownloadChunk{0, std::vector<uint8_t>(16384, 0xA5)},
        sm::ArcadeList{},
        sm::ArcadeList{{{"Pier", "host", 3, 0, 0, 4, 12}, {"Club", "", 9, 1, 2, 0, 0}}},
        sm::ArcadeGames{},
        sm::ArcadeGames{{{"Reels", "Maker", "", "me", 1, 3, 77}}, {0x89, 'P', 'N', 'G'}},
        sm::GameDetails{
            5, 0.5, 80, 90, 1996, 3, {"a", "b", "NULL", ""}, {}, {"x"}, "thanks", "layout"},
        sm::TakeOverGame{1, 99, 1, 4, Deflate(std::vector<uint8_t>(100, 7))},
        sm::GameEnd{{1, 2, 3}},
        sm::StateDownload{{1, 2, 3}},
        sm::Gift{0, Currency{50000}, Currency{125000}},
        challenge,
        sm::ChallengeStart{9, 2, Deflate(std::vector<uint8_t>(10, 1))},
        end,
        sm::StartBingo{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 40},
        sm::CallBingoBall{90},
        sm::SetBingoStage{3, 9},
        sm::BingoWinners{{"ann", "bob"}, 2},
        sm::BingoWinners{{}, 0},
        sm::EndBingo{},
        sm::BingoNumber{17},
        sm::StartRaffle{{101, 102, 103}, 50000},
        sm::StartRaffle{std::vector<int32_t>(kRaffleTicketCells, 5), 0},
        sm::WinRaffle{102, 1},
        sm::EndRaffle{},
        sm::StartSpin{0, {}, {}},
        sm::StartSpin{1, Currency{1'000'000}, Currency{250'000}},
    };
}

// The counterpart for the other direction. Ids are looked up in a table for each direction, so
// these go only through DecodeClientMessage.
std::vector<ClientMessage> EveryClientMessage() {
    return {
        cm::Chat{"bob:>hi"},
        cm::LoginReply{7, "bob", "secret"},
        cm::RequestArcadeList{42},
        cm::RequestArcadeInfo{42, 3},
        cm::RequestUpdateInfo{42},
        cm::RequestChunk{42, 2, 16384},
        cm::ScreenState{42, 14},
        cm::RequestGameDetails{42, 3, 77},
        cm::RequestGameStart{42, 3, 77},
        cm::GameState{42, 3, 77, 99, Deflate(std::vector<uint8_t>(100, 3))},
        cm::GameStarted{42, 3, 77},
        cm::CoinIn{42, 3, 77, 100},
        cm::CoinOut{42, 3, 77, 200},
        cm::TokenIn{42, 3, 77, 10},
        cm::TokenOut{42, 3, 77, 20},
        cm::RequestTotal{42, 3, 77},
        cm::AbortGame{42},
        cm::DataCaptureMessage{42, 3, 77, "DOOR OPEN"},
        cm::RequestChallengeDetails{42, 3},
        cm::RequestChallengeStart{42, 3},
        cm::ChallengeTotal{42, 3, Currency{12345}},
        cm::MiniGamesEnable{42, 1},
        cm::CallForBingo{42},
        cm::SpinResults{42, Currency{50000}, 128},
    };
}

// Encodes, decodes and compares whole messages by value. This shows that the two sides agree with
// each other, not that the layout is right; the tests with written-out bytes cover that.
TEST(Protocol, EveryMessageOfBothTablesRoundTrips) {
    for (const auto& m : EveryServerMessage()) {
        auto bytes = Encode(m);
        auto back = DecodeServerMessage(bytes);
        // An assertion and not an expectation, because the next line dereferences the optional.
        ASSERT_TRUE(back) << "server id " << int(bytes[0]);
        EXPECT_EQ(*back, m) << "server id " << int(bytes[0]);
        // Bytes after the last field are ignored.
        bytes.push_back(0xEE);
        EXPECT_EQ(DecodeServerMessage(bytes), m) << "server id " << int(bytes[0]);
    }
    for (const auto& m : EveryClientMessage()) {
        auto bytes = Encode(m);
        auto back = DecodeClientMessage(bytes);
        ASSERT_TRUE(back) << "client id " << int(bytes[0]);
        EXPECT_EQ(*back, m) << "client id " << int(bytes[0]);
    }
}

TEST(Protocol, WireLayoutOfTheFieldKinds) {
    // Integers and currency little-endian, dates as IEEE doubles, upper
    // bounds announcing one item more than their value.
    EXPECT_EQ(Encode(ServerMessage{sm::LoginOk{0x01020304}}), Bytes({4, 4, 3, 2, 1}));
    // After the id come the offset 0 and the upper bound 0. An upper bound of 0 announces one
    // byte, and 0xAB is that byte.
    EXPECT_EQ(Encode(ServerMessage{sm::DownloadChunk{0, {0xAB}}}),
              Bytes({7, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB}));
    // 12500 is 0x30D4, sent as D4 30 and six zero bytes. -10000 is sent in two's complement, F0 D8
    // and then FF up to eight bytes.
    EXPECT_EQ(Encode(ServerMessage{sm::Gift{1, Currency{12500}, Currency{-10000}}}),
              Bytes({31, 1, 0xD4, 0x30, 0, 0, 0, 0, 0, 0, 0xF0, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                     0xFF}));
    EXPECT_EQ(Currency{12500}.Pounds(), 1.25);
    EXPECT_EQ(Currency{-10000}.Pounds(), -1.0);
    EXPECT_EQ(Currency::FromPounds(1.25), Currency{12500});
    // Day zero is 30 December 1899, and half a day is noon.
    EXPECT_EQ(core::StartUpSettings::SessionTimeText(0.5), "1899-12-30 12:00:00");
    sm::GameDetails halfDay;
    halfDay.lastPlayed = 0.5;
    auto details = Encode(ServerMessage{halfDay});
    // The date starts at byte 5, after the one-byte id and a four-byte integer. 0.5 as a double is
    // 0x3FE0000000000000, so its two nonzero bytes come last.
    EXPECT_EQ(std::vector<uint8_t>(details.begin() + 5, details.begin() + 13),
              Bytes({0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
    // An empty arcade list carries only its count; an empty game list still
    // carries the picture length.
    EXPECT_EQ(Encode(ServerMessage{sm::ArcadeList{}}), Bytes({9, 0, 0, 0, 0}));
    EXPECT_EQ(Encode(ServerMessage{sm::ArcadeGames{}}), Bytes({11, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A spin with flag 0 is the id and the flag only.
    EXPECT_EQ(Encode(ServerMessage{sm::StartSpin{}}).size(), 5u);
    // A negative count reads as an empty list.
    EXPECT_EQ(DecodeServerMessage(Bytes({9, 0xFF, 0xFF, 0xFF, 0xFF})),
              ServerMessage{sm::ArcadeList{}});
}

// Each message's bytes written out by hand, field after field in the
// order of its list, against what the encoder writes: the round trip alone
// would not see two fields of one kind swapped.
class Wire {
  public:
    // Every message starts with its one-byte id, so a Wire cannot be built without one.
    explicit Wire(uint8_t id) { b_.push_back(id); }
    // Returns the object itself, as the other field writers do, so that an expected message reads
    // as one chain in wire order.
    Wire& B(uint8_t v) {
        b_.push_back(v);
        return *this;
    }
    // Goes through uint32_t first, so a negative value keeps its four-byte two's complement
    // pattern before it is widened.
    Wire& I(int32_t v) { return Little(uint64_t(uint32_t(v)), 4); }
    Wire& C(int64_t v) { return Little(uint64_t(v), 8); }
    Wire& D(double v) { return Little(std::bit_cast<uint64_t>(v), 8); }
    // A text is its length in bytes as a four-byte integer and then the bytes, with no terminating
    // zero.
    Wire& T(const std::string& v) {
        I(int32_t(v.size()));
        b_.insert(b_.end(), v.begin(), v.end());
        return *this;
    }
    Wire& Raw(const std::vector<uint8_t>& v) {
        b_.insert(b_.end(), v.begin(), v.end());
        return *this;
    }
    std::vector<uint8_t> Done() const { return b_; }

  private:
    // Writes the lowest width bytes of v, least significant first, whatever the machine's own byte
    // order: 12500 with width 4 gives D4 30 00 00.
    Wire& Little(uint64_t v, int width) {
        for (int i = 0; i < width; ++i) b_.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    std::vector<uint8_t> b_;
};

// Neighbouring fields of one kind get different values, such as 11, 22 and 33 for three integers
// in a row, so that writing two of them in the wrong order changes the bytes.
TEST(Protocol, EachFieldListInItsOrder) {
    struct Case {
        std::vector<uint8_t> encoded, expected;
    };
    // Encode takes either variant, and these wrappers choose the one meant, so a plain message
    // struct can be passed in the table below.
    const auto server = [](const ServerMessage& m) { return Encode(m); };
    const auto client = [](const ClientMessage& m) { return Encode(m); };
    sm::GameDetails details{7,
                            0.5,
                            80,
                            90,
                            1996,
                            3,
                            {"p1", "p2", "p3", "p4"},
                            {"s1", "s2", "s3", "s4"},
                            {"d1", "d2", "d3", "d4"},
                            "thanks",
                            "NULL"};
    sm::ChallengeDetails challenge;
    // The field travels even though it is called unused. Leaving it out would shift everything
    // behind it by four bytes.
    challenge.unused = 9;
    challenge.pot = Currency{12500};
    challenge.endTime = 1.25;
    challenge.creditAmount = Currency{-10000};
    for (size_t i = 0; i < challenge.highScores.size(); ++i)
        challenge.highScores[i] = {Currency{int64_t(i) + 1}, "n" + std::to_string(i)};
    for (size_t i = 0; i < challenge.roms.size(); ++i)
        challenge.roms[i] = {"p" + std::to_string(i), "s" + std::to_string(i),
                             "d" + std::to_string(i)};
    challenge.machineName = "machine";
    challenge.settings = "settings";
    challenge.layoutName = "layout";
    // Built apart from the table because its ten scores and four sets of names need loops. The
    // names go out set by set, p0 s0 d0 and then p1 s1 d1, not all of one kind first.
    Wire challengeWire(33);
    challengeWire.I(9).C(12500).D(1.25).C(-10000);
    for (size_t i = 0; i < 10; ++i) challengeWire.C(int64_t(i) + 1).T("n" + std::to_string(i));
    for (size_t i = 0; i < 4; ++i)
        challengeWire.T("p" + std::to_string(i))
            .T("s" + std::to_string(i))
            .T("d" + std::to_string(i));
    challengeWire.T("machine").T("settings").T("layout");

    // Two ways of giving a size occur here. The chunk and the state download send an upper bound,
    // so two bytes are announced as 1, while the picture and the compressed game state send the
    // true length, 2 for two bytes. The game state also ends with one extra zero byte.
    const Case cases[] = {
        {server(sm::Chat{"line"}), Wire(1).T("line").Done()},
        {server(sm::LoginRequest{5, 120, {1, 2, 3}}), Wire(2).I(5).I(120).I(1).I(2).I(3).Done()},
        {server(sm::LoginOk{42}), Wire(4).I(42).Done()},
        {server(sm::LoginFailed{"ann", 2}), Wire(5).T("ann").I(2).Done()},
        {server(sm::UpdateOffer{{1, 2, 3, 4}, {10, 20, 30, 40}, {}}),
         Wire(6).I(1).I(2).I(3).I(4).I(10).I(20).I(30).I(40).Done()},
        {server(sm::DownloadChunk{100, {0xA, 0xB}}), Wire(7).I(100).I(1).B(0xA).B(0xB).Done()},
        {server(sm::ArcadeList{{{"arc", "host", 3, 4, 5, 6, 7}}}),
         Wire(9).I(1).T("arc").T("host").I(3).I(4).I(5).I(6).I(7).Done()},
        {server(sm::ArcadeGames{{{"m", "maker", "set", "author", 1, 4, 77}}, {0xC, 0xD}}),
         Wire(11)
             .I(1)
             .T("m")
             .T("maker")
             .T("set")
             .T("author")
             .I(1)
             .B(4)
             .I(77)
             .I(2)
             .B(0xC)
             .B(0xD)
             .Done()},
        {server(details), Wire(16)
                              .I(7)
                              .D(0.5)
                              .I(80)
                              .I(90)
                              .I(1996)
                              .I(3)
                              .T("p1")
                              .T("p2")
                              .T("p3")
                              .T("p4")
                              .T("s1")
                              .T("s2")
                              .T("s3")
                              .T("s4")
                              .T("d1")
                              .T("d2")
                              .T("d3")
                              .T("d4")
                              .T("thanks")
                              .T("NULL")
                              .Done()},
        {server(sm::GameEnd{{1, 2, 3}}), Wire(22).I(1).I(2).I(3).Done()},
        {server(sm::StateDownload{{1, 2, 3}}), Wire(29).I(2).B(1).B(2).B(3).Done()},
        {server(sm::Gift{1, Currency{12500}, Currency{-10000}}),
         Wire(31).B(1).C(12500).C(-10000).Done()},
        {server(challenge), challengeWire.Done()},
        {client(cm::Chat{"me:>hi"}), Wire(1).T("me:>hi").Done()},
        {client(cm::LoginReply{5, "ann", "pw"}), Wire(3).I(5).T("ann").T("pw").Done()},
        {client(cm::RequestArcadeList{11}), Wire(8).I(11).Done()},
        {client(cm::RequestArcadeInfo{11, 22}), Wire(10).I(11).I(22).Done()},
        {client(cm::RequestUpdateInfo{11}), Wire(12).I(11).Done()},
        {client(cm::RequestChunk{11, 2, 4096}), Wire(13).I(11).I(2).I(4096).Done()},
        {client(cm::ScreenState{11, 6}), Wire(14).I(11).B(6).Done()},
        {client(cm::RequestGameDetails{11, 22, 33}), Wire(15).I(11).I(22).I(33).Done()},
        {client(cm::RequestGameStart{11, 22, 33}), Wire(17).I(11).I(22).I(33).Done()},
        {client(cm::GameState{11, 22, 33, 99, {0xE, 0xF}}),
         Wire(19).I(11).I(22).I(33).I(99).I(2).B(0xE).B(0xF).B(0).Done()},
        {client(cm::GameStarted{11, 22, 33}), Wire(21).I(11).I(22).I(33).Done()},
        {client(cm::CoinIn{11, 22, 33, 100}), Wire(23).I(11).I(22).I(33).I(100).Done()},
        {client(cm::CoinOut{11, 22, 33, 200}), Wire(24).I(11).I(22).I(33).I(200).Done()},
        {client(cm::TokenIn{11, 22, 33, 300}), Wire(25).I(11).I(22).I(33).I(300).Done()},
        {client(cm::TokenOut{11, 22, 33, 400}), Wire(26).I(11).I(22).I(33).I(400).Done()},
        {client(cm::RequestTotal{11, 22, 33}), Wire(27).I(11).I(22).I(33).Done()},
        {client(cm::DataCaptureMessage{11, 22, 33, "dc"}),
         Wire(30).I(11).I(22).I(33).T("dc").Done()},
        {client(cm::RequestChallengeDetails{11, 22}), Wire(32).I(11).I(22).Done()},
        {client(cm::RequestChallengeStart{11, 22}), Wire(34).I(11).I(22).Done()},
        {client(cm::ChallengeTotal{11, 22, Currency{12500}}), Wire(36).I(11).I(22).C(12500).Done()},
        {client(cm::MiniGamesEnable{11, 1}), Wire(99).I(11).B(1).Done()},
    };
    // The first expected byte is the message id, which names the failing entry. Ids from both
    // directions share this table, so id 1 can mean either Chat.
    for (const Case& c : cases) EXPECT_EQ(c.encoded, c.expected) << "id " << int(c.expected[0]);
}

TEST(Protocol, TheWholeStateTravelsAndUnpacksToItsLength) {
    std::vector<uint8_t> state(100);
    // Values 1 to 100, so no byte is zero and a lost last byte cannot be mistaken for a real one.
    for (size_t i = 0; i < state.size(); ++i) state[i] = static_cast<uint8_t>(i + 1);
    // 99 is the upper bound of the 100-byte state before compression, not the length of the
    // compressed data.
    cm::GameState m{1, 2, 3, 99, Deflate(state)};
    auto bytes = Encode(ClientMessage{m});
    EXPECT_EQ(bytes.back(), 0) << "one zero byte follows the stream";
    auto back = std::get<cm::GameState>(*DecodeClientMessage(bytes));
    EXPECT_EQ(Inflate(back.compressed, back.stateUpperBound, 1 << 20), state);
    // 98 announces 99 bytes but the stream holds 100. In the next check 101 announces 102, two
    // more than there are.
    EXPECT_FALSE(Inflate(back.compressed, 98, 1 << 20)) << "a state longer than announced";
    EXPECT_FALSE(Inflate(back.compressed, 101, 1 << 20)) << "a state shorter than announced";
    // A sender that compresses all but the state's last byte: that byte reads as 0.
    std::vector<uint8_t> withZero = state;
    // Being exactly one byte short is tolerated: 100 announces 101 bytes, the stream gives 100,
    // and the last is filled in as zero.
    withZero.push_back(0);
    EXPECT_EQ(Inflate(back.compressed, 100, 1 << 20), withZero);
    // The announced length is right here, so only the cap of 64 bytes can cause the refusal.
    EXPECT_FALSE(Inflate(back.compressed, 99, 64)) << "a state beyond the cap";
    EXPECT_FALSE(Inflate(Bytes({1, 2, 3}), 99, 1 << 20)) << "not a zlib stream";
}

// The first member is printed when a check fails, so it should say what is wrong with the bytes.
struct Bad {
    const char* what;
    std::vector<uint8_t> bytes;
};

// A count or length has to be compared with the bytes really present before memory is set aside
// for it. Otherwise a nine-byte message that claims two billion arcades could make the client ask
// for gigabytes.
TEST(Protocol, LyingMessagesAreRefusedBeforeAnythingIsReserved) {
    const Bad cases[] = {
        {"chat text longer than the message", Bytes({1, 0xFF, 0xFF, 0xFF, 0x7F, 'a'})},
        {"negative text length", Bytes({1, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"login request cut short", Bytes({2, 1, 0, 0, 0, 2})},
        {"arcade count of two billion", Bytes({9, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0})},
        {"game count beyond the bytes", Bytes({11, 3, 0, 0, 0})},
        {"picture longer than the message", Bytes({11, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"chunk upper bound beyond the bytes", Bytes({7, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0x7F})},
        {"chunk upper bound below -1", Bytes({7, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
        {"state upper bound beyond the bytes", Bytes({29, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"compressed length beyond the bytes",
         Bytes({18, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0})},
        {"negative compressed length", Bytes({35, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0})},
        {"more raffle tickets than cells", Bytes({107, 51, 0, 0, 0})},
        {"jackpot spin without its amounts", Bytes({110, 1, 0, 0, 0})},
        {"bingo winners count beyond the bytes", Bytes({104, 200})},
        {"challenge details cut short", Bytes({33, 0, 0, 0, 0})},
        {"id alone where fields are due", Bytes({16})},
    };
    for (const auto& c : cases) {
        // Read just before the call, so that building the table of cases is not counted.
        size_t before = gAllocated;
        EXPECT_THROW(DecodeServerMessage(c.bytes), ProtocolError) << c.what;
        // Refusing still allocates a little, such as the exception and its text. 4096 bytes leaves
        // room for that and is far below what the largest claimed sizes would need.
        EXPECT_LT(gAllocated - before, 4096u) << c.what;
    }
    // The same rule in the direction of the server, whose messages have their own decoder.
    const Bad toServer[] = {
        {"login reply cut inside the password", Bytes({3, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0})},
        {"game state length beyond the bytes",
         Bytes({19, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"spin result cut short", Bytes({112, 1, 0, 0, 0, 1})},
        {"screen state without its byte", Bytes({14, 1, 0, 0, 0})},
    };
    for (const auto& c : toServer) {
        size_t before = gAllocated;
        EXPECT_THROW(DecodeClientMessage(c.bytes), ProtocolError) << c.what;
        EXPECT_LT(gAllocated - before, 4096u) << c.what;
    }
    // An empty message has no id to look up, so it counts as malformed and throws. An unknown id
    // returns nullopt instead.
    EXPECT_THROW(DecodeServerMessage({}), ProtocolError);
}

// An id that a direction does not use gives nullopt and no exception, so a caller can tell a
// message it does not know from one that is broken. The zeros after the id make sure that a lack
// of bytes is not the reason.
TEST(Protocol, IdsOutsideEachTableAreUnknown) {
    // 13 exists only towards the server, 2 only from it; 0, 3 and 111 in
    // neither direction they are sent.
    for (int id : {0, 3, 8, 13, 19, 36, 99, 103, 111, 112, 255})
        EXPECT_EQ(DecodeServerMessage(Bytes({id, 0, 0, 0, 0, 0, 0, 0, 0})), std::nullopt) << id;
    for (int id : {0, 2, 4, 9, 18, 22, 100, 110, 255})
        EXPECT_EQ(DecodeClientMessage(Bytes({id, 0, 0, 0, 0, 0, 0, 0, 0})), std::nullopt) << id;
}

TEST(Frames, SplitAndJoinedFramesComeOutWhole) {
    // A frame is a four-byte little-endian length, not counting itself, followed by the payload.
    auto a = platform::net::EncodeFrame(Bytes({1, 2, 3}));
    auto b = platform::net::EncodeFrame(Bytes({9}));
    EXPECT_EQ(a, Bytes({3, 0, 0, 0, 1, 2, 3}));
    std::vector<uint8_t> stream = a;
    stream.insert(stream.end(), b.begin(), b.end());
    platform::net::FrameDecoder decoder;
    // One byte at a time, then everything at once.
    std::vector<std::vector<uint8_t>> got;
    // Twelve separate feeds, seven for the first frame and five for the second. Next must return
    // nothing until the last byte of a frame is in, even when the length itself is still
    // incomplete.
    for (uint8_t byte : stream) {
        ASSERT_TRUE(decoder.Feed({&byte, 1}));
        while (auto p = decoder.Next()) got.push_back(*p);
    }
    // The same decoder goes on, which shows that it kept nothing over from the first pass. One
    // feed now holds two frames, so Next has to be called until it is empty.
    ASSERT_TRUE(decoder.Feed(stream));
    while (auto p = decoder.Next()) got.push_back(*p);
    EXPECT_EQ(got, (std::vector<std::vector<uint8_t>>{{1, 2, 3}, {9}, {1, 2, 3}, {9}}));
}

// The length is judged as soon as its four bytes are in, before a buffer of that size exists. The
// cap is 0x00400000, that is 4194304 bytes.
TEST(Frames, OversizedOrEmptyFramesBreakTheStreamWithoutAllocating) {
    const Bad cases[] = {
        {"one byte over the cap", Bytes({0x01, 0x00, 0x40, 0x00})},
        {"four gigabytes", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 2})},
        {"empty frame", Bytes({0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        // A new decoder for each case, because a broken one does not recover.
        platform::net::FrameDecoder decoder;
        size_t before = gAllocated;
        EXPECT_FALSE(decoder.Feed(c.bytes)) << c.what;
        EXPECT_FALSE(decoder.Next()) << c.what;
        EXPECT_TRUE(decoder.Broken()) << c.what;
        EXPECT_LT(gAllocated - before, 4096u) << c.what;
        // A well-formed frame is refused as well: after a bad length there is no way to tell where
        // the next frame starts. This comes after the allocation check because building the frame
        // allocates memory too.
        EXPECT_FALSE(decoder.Feed(Bytes({1, 0, 0, 0, 7}))) << "stays broken: " << c.what;
    }
    // Exactly at the cap is a frame.
    platform::net::FrameDecoder decoder;
    // Only the length has arrived, and it is accepted although none of the payload is there yet.
    EXPECT_TRUE(decoder.Feed(Bytes({0x00, 0x00, 0x40, 0x00})));
}

}  // namespace
}  // namespace orvex::online
