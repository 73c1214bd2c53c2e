// The lobby's rules without a server: the library check, money and dates as
// shown, the overlay's chat lines, the in-game money totals, the messages a
// leaving game sends, and the update download driven by a fake clock.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/common/status_log.h"
#include "online/chat_window.h"
#include "online/lobby.h"
#include "online/online_client.h"
#include "online/update_download.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"

namespace orvex::online {
namespace {

namespace fs = std::filesystem;
namespace sm = server_msg;

// A scratch directory named after the process id and the running test, so parallel test processes
// do not collide. The name comes from current_test_info(), which is null outside a test, so create
// one only while a test or its fixture is running. Two alive at once in the same test would share
// one path, and the second constructor would wipe the first one's files.
class TempFolder {
  public:
    TempFolder() {
        path_ = fs::temp_directory_path() /
                ("orvex-lobby-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, since the destructor
        // does not run when a test crashes.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }
    // Creates the parent folders first, because ofstream does not make directories. An existing
    // file is replaced, not appended to.
    void Write(const fs::path& relative, const std::vector<uint8_t>& bytes) const {
        fs::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // A file that is missing or cannot be opened reads as an empty vector, so compare with the
    // expected bytes instead of only checking that the call returned.
    std::vector<uint8_t> Read(const fs::path& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

  private:
    fs::path path_;
};

// Each group gets its own code: 0 when nothing is missing, 1 when a named file is not in the
// folder, 2 when no name is given at all. In the second case "gone.p2" makes the program group 1,
// the four "NULL" sounds make 2, and the absent package makes the layout 1.
TEST(LibraryCheck, ThreeOutcomesPerGroupAndTheLayout) {
    TempFolder lib;
    lib.Write("ROMs/prog.p1", {1});
    lib.Write("ROMs/SND.S1", {1});
    lib.Write("Layouts/Game.oxd", {1});
    const LibraryFolders folders{lib.Path() / "ROMs", lib.Path() / "Layouts"};
    struct Case {
        sm::RomNames program, sound, dotMatrix;
        std::string layout;
        // Decides whether the dot-matrix names are looked up: the same absent "dm.bin" gives 0
        // with tech 0 and 1 with tech 3.
        int32_t tech;
        std::array<uint8_t, 4> expected;  // program, sound, dot matrix, layout
    };
    const Case cases[] = {
        // Found, names matched without regard to case.
        {{"PROG.P1", "NULL", "", "NULL"}, {"snd.s1"}, {}, "Game", 0, {0, 0, 0, 0}},
        // One missing name; no names at all; no package.
        {{"prog.p1", "gone.p2"}, {"NULL", "NULL", "NULL", "NULL"}, {}, "Other", 0, {1, 2, 0, 1}},
        // Dot-matrix names count only after a Scorpion 2 layout.
        {{"prog.p1"}, {"snd.s1"}, {"dm.bin"}, "Game", 0, {0, 0, 0, 0}},
        {{"prog.p1"}, {"snd.s1"}, {"dm.bin"}, "Game", 3, {0, 0, 1, 0}},
        // Names from the server are bare names: a path never matches.
        {{"../ROMs/prog.p1"}, {"snd.s1"}, {}, "../Layouts/Game", 0, {1, 0, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckLibrary(folders, c.program, c.sound, c.dotMatrix, c.layout, c.tech),
                  c.expected)
            << c.program[0] << " " << c.layout;
}

// Currency counts ten-thousandths of a pound, so 50000 units are 5.00 and 49 units, less than half
// a penny, show as 0.00. Negative amounts go in brackets without a minus sign, and thousands are
// grouped with commas.
TEST(MoneyText, FixedFormatWhateverTheDesktop) {
    const std::pair<int64_t, const char*> cases[] = {
        {50000, "5.00"},        {125000, "12.50"},
        {2000, "0.20"},         {0, "0.00"},
        {-50000, "(5.00)"},     {12345678900, "1,234,567.89"},
        {10000000, "1,000.00"}, {49, "0.00"},
        {-10000, "(1.00)"},
    };
    for (const auto& [units, text] : cases) EXPECT_EQ(FormatPounds(Currency{units}), text);
    // The whole-day part zero shows the time of day alone.
    EXPECT_EQ(FormatOleDate(0.5), "12:00:00");
    // Zero is both day zero and midnight. The time-only rule wins here, so the result is a time
    // and not an empty text or a bare date.
    EXPECT_EQ(FormatOleDate(0), "00:00:00");
    // Whole days count from 30/12/1899, so day 1 is the 31st, and the fraction 0.25 is a quarter
    // of 24 hours, 06:00:00.
    EXPECT_EQ(FormatOleDate(1.25), "31/12/1899 06:00:00");
    EXPECT_EQ(FormatOleDate(46005.75), "14/12/2025 18:00:00");
    // A date at midnight shows as the date alone.
    EXPECT_EQ(FormatOleDate(46005.0), "14/12/2025");
    // A day number far outside the calendar gives an empty text instead of an exception or a
    // nonsense date.
    EXPECT_EQ(FormatOleDate(1e12), "");
}

// Showing the money total takes two lines from the chat: height 0 gives six lines without it and
// four with it. A low overlay can go below zero, as height 40 with the total does, so callers must
// accept a negative count.
TEST(ChatOverlay, LineCountFollowsHeightAndMoneyLines) {
    const std::array<std::array<int32_t, 3>, 5> cases{{
        {0, 0, 6},
        {0, 1, 4},
        {128, 0, 6},
        {1000, 0, 51},
        {40, 1, -1},
    }};
    for (const auto& [height, showTotal, lines] : cases)
        EXPECT_EQ(ChatOverlayLineCount(height, showTotal), lines) << height << " " << showTotal;

    // Seven lines go into room for six. Filled stops at 6, and slot 6 stays empty because the
    // limit passed in, not the size of the array, decides where the scrolling happens.
    ChatOverlayLines overlay;
    for (int i = 1; i <= 7; ++i) AddOverlayLine(overlay, 6, "line " + std::to_string(i));
    // The seventh line moves the others up and drops the first.
    EXPECT_EQ(overlay.Lines[0], "line 2");
    EXPECT_EQ(overlay.Lines[5], "line 7");
    EXPECT_EQ(overlay.Lines[6], "");
    EXPECT_EQ(overlay.Filled, 6);
    AddOverlayLine(overlay, 0, "nowhere");
    EXPECT_EQ(overlay.Lines[5], "line 7");
}

// A client with no server connection. The member order matters: settings needs the folder's path,
// errors is built from layout and boxes, and client from settings, boxes and errors. Members are
// destroyed in reverse, so the folder is deleted only after everything built on it is gone.
struct OfflineClient {
    TempFolder folder;
    platform::SettingsStore settings{folder.Path() / "settings.ini"};
    platform::RecordingMessageBoxes boxes;
    std::string layout;
    core::ErrorList errors{layout, boxes};
    OnlineClient client{settings, boxes, errors, 10914};
};

// The totals are the player's result: coins and tokens going in lower them, coins and tokens
// coming out raise them. The first coin arrives with no game running and must change nothing, or
// the sums below would be 1.00 off.
TEST(InGame, MoneyEventsMoveBothTotalsOnlyWhileAGameRuns) {
    OfflineClient c;
    OnlineSession& s = c.client.Session;
    c.client.SendCoinIn(100);
    EXPECT_EQ(s.GameWinLoss.units, 0) << "no game: nothing changes";
    s.OnlineGameRunning = 1;
    // A session total that is not zero shows that the events add to it instead of replacing it.
    s.SessionWinLoss = Currency{5000};
    c.client.SendGameStarted(46000.0);
    EXPECT_EQ(s.GameStartTime, 46000.0);
    // Member pointers let one loop send all four kinds. The amounts are pence and one penny is 100
    // units, so the 100 pence coin moves each total by 10000 units.
    const std::array<std::pair<void (OnlineClient::*)(int32_t), int32_t>, 4> events{{
        {&OnlineClient::SendCoinIn, 100},
        {&OnlineClient::SendTokenOut, 20},
        {&OnlineClient::SendCoinOut, 50},
        {&OnlineClient::SendTokenIn, 10},
    }};
    for (const auto& [send, pence] : events) (c.client.*send)(pence);
    // -1.00 + 0.20 + 0.50 - 0.10
    EXPECT_EQ(s.GameWinLoss.units, -4000);
    // The 5000 units from before the game plus the game's -4000.
    EXPECT_EQ(s.SessionWinLoss.units, 1000);
    EXPECT_EQ(FormatPounds(s.GameWinLoss), "(0.40)");
}

// One stored text is read by two rules, so "0.5" turns the window option on and still gives 0
// mini-games. Halves round to the even neighbour: 0.5 becomes 0 and 1.5 becomes 2. "&H1" is
// hexadecimal for 1.
TEST(StoredChoices, ReadAsNumbersLikeEverySetting) {
    // "ChatOnTop" is on when it reads as any nonzero number; "MiniGamesEnable"
    // is the number read, to the nearest whole one.
    struct Case {
        const char* stored;
        bool onTop;
        uint8_t miniGames;
    };
    for (const Case& k : {Case{"0.5", true, 0}, Case{"&H1", true, 1}, Case{"1.5", true, 2},
                          Case{"0", false, 0}, Case{"", false, 0}}) {
        OfflineClient c;
        // Both settings must be stored before they are read: the chat window takes its one in
        // Form_Load, and the session has its one once the LoginOk message has been dispatched.
        c.settings.SaveSetting("ChatOnTop", k.stored);
        c.settings.SaveSetting("MiniGamesEnable", k.stored);
        ChatWindow chat(c.settings, c.client);
        chat.Form_Load();
        EXPECT_EQ(chat.MenuAlwaysTop, k.onTop) << k.stored;
        c.client.Dispatch(Encode(ServerMessage{sm::LoginOk{7}}));
        EXPECT_EQ(c.client.Session.MiniGamesEnable, k.miniGames) << k.stored;
    }
}

// A line is stored with a two-character line end, so the second would bring the log to 29990 + 22
// = 30012 characters. That passes the limit, and the whole log is dropped, the new line included.
TEST(ChatLog, EmptiedNotTrimmedPastItsLimit) {
    OfflineClient c;
    c.client.AddChatLine(std::string(29988, 'x'));  // 29990 with its line end
    c.client.AddChatLine(std::string(20, 'y'));
    EXPECT_TRUE(c.client.ChatLines().empty());
    EXPECT_EQ(c.client.Overlay.Lines[1], std::string(20, 'y')) << "the overlay keeps its lines";
}

// The update download against a server of the test's own: each request is
// answered (or not) by the test, and time moves only when the test says.
class Download : public ::testing::Test {
  protected:
    // The old pack is written before the download object is built, so each test starts with an
    // installed file that a failed download must leave untouched. The callback only records
    // requests; nothing answers them until a test calls Answer.
    Download() {
        // Two full chunks of 16384 bytes and a last one of 7233, so the short final chunk is
        // covered too.
        file.resize(40001);
        // The term i * 7 alone repeats every 256 bytes, and 16384 is a multiple of 256, so all
        // chunks would start alike. Adding i / 300 makes them differ (0, 54 and 109 at the three
        // chunk starts), and a chunk written at the wrong offset shows up.
        for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 + i / 300);
        oldPack = {'o', 'l', 'd'};
        folder.Write("Components/Components.cpf", oldPack);
        download.emplace(clock, boxes, errors, folder.Path() / "Components",
                         InstalledVersions{0, 10914, 10032, 10003},
                         [this](int32_t kind, int32_t offset) {
                             requests.push_back({kind, offset});
                         });
    }
    // Offers a newer version of the third file only: 10040 against the installed 10032, the others
    // being equal. The digest is taken from the argument, while Answer always serves the member
    // file, so passing other bytes produces a download that fails its check.
    sm::UpdateOffer Offer(const std::vector<uint8_t>& published) {
        sm::UpdateOffer offer;
        offer.versions = {0, 10914, 10040, 10003};
        // An upper bound is the length minus one, here 40000 for 40001 bytes, and -1 stands for a
        // file of no bytes.
        offer.upperBounds = {-1, -1, static_cast<int32_t>(file.size()) - 1, -1};
        // The digests lie end to end, 32 bytes each, in the same order as the versions. All four
        // must be present for the third to be found at byte 64.
        for (size_t k = 0; k < 4; ++k) {
            const Sha256Digest h = k == 2 ? Sha256(published) : Sha256Digest{};
            offer.sha256.insert(offer.sha256.end(), h.begin(), h.end());
        }
        return offer;
    }
    // Delivers a piece of the file whether or not it was asked for, cut at the end of the file.
    // The offset must not lie beyond the file's size, or the iterator range is invalid.
    void Answer(int32_t offset, size_t length) {
        const size_t end = std::min(file.size(), static_cast<size_t>(offset) + length);
        download->ReceiveChunk(
            {offset, std::vector<uint8_t>(file.begin() + offset, file.begin() + end)});
    }
    // Lets time pass in steps of 100 ms.
    void Wait(std::chrono::milliseconds span) {
        // Tick runs after every step, so a timeout falls on a 100 ms boundary. A span that is not
        // a multiple of 100 is rounded up.
        for (auto t = std::chrono::milliseconds(0); t < span; t += std::chrono::milliseconds(100)) {
            clock.Advance(std::chrono::milliseconds(100));
            download->Tick();
        }
    }

    TempFolder folder;
    platform::FakeClock clock;
    platform::RecordingMessageBoxes boxes;
    std::string layout;
    core::ErrorList errors{layout, boxes};
    // Optional because it is built in the constructor's body, after the old pack exists. It is
    // declared after the clock, boxes and errors it uses, so it is destroyed before them.
    std::optional<UpdateDownload> download;
    std::vector<uint8_t> file;
    std::vector<uint8_t> oldPack;
    std::vector<std::pair<int32_t, int32_t>> requests;
};

TEST_F(Download, ALostChunkIsAskedAgainAfterThreeSeconds) {
    // No answer is scripted for the question box here, and its default lets the download start.
    download->ReceiveUpdateOffer(Offer(file));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "A new components pack (10040) is available, would you like to download it now?");
    EXPECT_TRUE(download->Form.Visible);
    EXPECT_EQ(download->Form.StatusLabels[2], "Downloading");
    Wait(std::chrono::milliseconds(100));
    Answer(0, 16384);
    Wait(std::chrono::milliseconds(100));
    // The answer to 16384 is lost: nothing comes for three seconds.
    Wait(std::chrono::milliseconds(2900));
    // Only the requests for 0 and 16384 so far: 2.9 seconds after the second one it is not yet
    // repeated. The next 100 ms complete the three seconds.
    EXPECT_EQ(requests.size(), 2u);
    Wait(std::chrono::milliseconds(100));
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2], (std::pair<int32_t, int32_t>{2, 16384}));
    Answer(16384, 16384);
    Wait(std::chrono::milliseconds(100));
    EXPECT_EQ(requests.back(), (std::pair<int32_t, int32_t>{2, 32768}));
    Answer(32768, 16384);  // the last 7233 bytes
    // The last chunk completes the file inside ReceiveChunk itself, without another Tick.
    EXPECT_FALSE(download->Form.Visible);
    EXPECT_EQ(folder.Read("Components/Components.cpf"), file);
    EXPECT_EQ(boxes.shown.back().text,
              "The new component pack has finished downloading. The emulator will automatically "
              "upgrade when it is restarted");
    // Written as data: no execute bit, and no temporary file left.
    struct stat st {};
    ASSERT_EQ(stat((folder.Path() / "Components/Components.cpf").c_str(), &st), 0);
    // 0111 masks the execute bits of owner, group and others.
    EXPECT_EQ(st.st_mode & 0111, 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "Components"),
                            fs::directory_iterator()),
              1);
}

// A server may send a chunk again or chunks that overlap: the bar counts
// each byte once, and the download ends only when every byte is there.
TEST_F(Download, RepeatedOrOverlappingChunksCountEachByteOnce) {
    download->ReceiveUpdateOffer(Offer(file));
    Answer(0, 16384);
    Answer(0, 16384);
    Answer(0, 16384);
    // 3 × 16384 = 49152 bytes have arrived, more than the file's 40001, so a plain sum of chunk
    // sizes would end the download here with most of the file missing.
    EXPECT_TRUE(download->Downloading()) << "three chunks' bytes, but one chunk's worth of file";
    EXPECT_EQ(download->Form.ProgressLabel, "Progress: 16384 bytes of 40001 bytes downloaded. 41%");
    // Covers bytes 8192 to 24575, of which the first 8192 are already there. Only 8192 are new,
    // which gives 24576, and 24576 of 40001 rounds to 61%.
    Answer(8192, 16384);
    EXPECT_EQ(download->Form.ProgressLabel, "Progress: 24576 bytes of 40001 bytes downloaded. 61%");
    // The bar is scaled by the upper bound, 40000, and not by the length of 40001.
    EXPECT_EQ(download->Form.DownloadBarWidth, std::lround(kDownloadBarWidth * 24576 / 40000.0));
    // Starts where the held bytes end, at an offset that is no multiple of the chunk size, and is
    // cut to the remaining 15425 bytes.
    Answer(24576, 16384);
    EXPECT_FALSE(download->Downloading());
    EXPECT_EQ(folder.Read("Components/Components.cpf"), file);
}

TEST_F(Download, ABadHashOrAnEmulatorOfferKeepsEverythingAsItWas) {
    std::vector<uint8_t> other = file;
    // The digest is made from a copy that differs in one bit of the last byte, so the served file
    // has the right length and fails only on its hash.
    other[40000] ^= 1;
    // Answers are used in the order the boxes appear: OK for the emulator's announcement, then Yes
    // for the pack. Swapping them would answer the wrong question.
    boxes.answers = {platform::MsgBoxResult::OK, platform::MsgBoxResult::Yes};
    sm::UpdateOffer offer = Offer(other);
    offer.versions[sm::UpdateFile::kEmulator] = 20000;
    offer.upperBounds[sm::UpdateFile::kEmulator] = 99;
    download->ReceiveUpdateOffer(offer);
    EXPECT_NE(boxes.shown[0].text.find("A newer version (20000) of the emulator is available"),
              std::string::npos);
    EXPECT_EQ(boxes.shown[0].buttons, platform::MsgBoxButtons::OK) << "announced, not offered";
    for (int32_t offset : {0, 16384, 32768}) {
        Wait(std::chrono::milliseconds(100));
        Answer(offset, 16384);
    }
    EXPECT_FALSE(download->Downloading());
    EXPECT_EQ(folder.Read("Components/Components.cpf"), oldPack);
    EXPECT_NE(boxes.shown.back().text.find("arrived damaged"), std::string::npos);
    for (const auto& [kind, offset] : requests) EXPECT_EQ(kind, 2) << "only the pack is fetched";
    // One entry means that the rejected download left no temporary file beside the old pack.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "Components"),
                            fs::directory_iterator()),
              1);
}

TEST_F(Download, AnOfferWithoutAHashOrBeyondTheCapIsNotFetched) {
    sm::UpdateOffer noHash = Offer(file);
    noHash.sha256.clear();
    sm::UpdateOffer huge = Offer(file);
    // As an upper bound this value announces one byte more than the cap, the smallest size that
    // must be refused.
    huge.upperBounds[sm::UpdateFile::kComponentPack] = static_cast<int32_t>(kMaxDownloadBytes);
    const std::pair<sm::UpdateOffer, const char*> cases[] = {{noHash, "no checksum"},
                                                             {huge, "is not one a pack can have"}};
    for (const auto& [offer, reason] : cases) {
        // A new object for each case, so that the first refusal cannot influence the second. Both
        // record into the fixture's request list, which must stay empty throughout.
        UpdateDownload d(clock, boxes, errors, folder.Path() / "Components",
                         InstalledVersions{0, 10914, 10032, 10003},
                         [this](int32_t kind, int32_t offset) {
                             requests.push_back({kind, offset});
                         });
        d.ReceiveUpdateOffer(offer);
        // Four seconds is longer than the three-second repeat time, so both a first request and a
        // repeated one would have appeared by now.
        clock.Advance(std::chrono::seconds(4));
        d.Tick();
        EXPECT_TRUE(requests.empty());
        EXPECT_NE(boxes.shown.back().text.find(reason), std::string::npos);
        EXPECT_EQ(folder.Read("Components/Components.cpf"), oldPack);
    }
}

}  // namespace
}  // namespace orvex::online
