/*
 * Turns an answered start request into a running machine, for shared games and challenges alike.
 * Accept is the gate: it uses up the pending request, raises the session flag and clears the last
 * run's data, after which the caller stores the message and picks the first stage. Step then
 * inflates the message into state_, loads layout_, holds the two against each other and hands the
 * state to the host. challenge_ chooses between the two kinds where their checks differ. Finish or
 * one of the aborts sets the stage back to Idle.
 */
#include "online/take_over.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "online/online_client.h"

namespace orvex::online {

namespace {

// The form in which a ROM name is compared. The NULL test comes before the upper-casing, so only
// that exact spelling counts as empty; "Prog.bin" and "PROG.BIN" come out the same.
std::string Comparable(const std::string& name) {
    if (name == "NULL") return {};
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Reads the little-endian 32-bit number in slot `index` of the state: index 2 takes bytes 8 to 11
// and needs at least 12 bytes. A shorter state gives -1, which the profile range check turns down.
int32_t HeaderField(const std::vector<uint8_t>& state, size_t index) {
    const size_t at = index * 4;
    if (state.size() < at + 4) return -1;
    return static_cast<int32_t>(
        static_cast<uint32_t>(state[at]) | static_cast<uint32_t>(state[at + 1]) << 8 |
        static_cast<uint32_t>(state[at + 2]) << 16 | static_cast<uint32_t>(state[at + 3]) << 24);
}

// The Scorpion 2 is the only board whose dot-matrix ROM names are compared.
constexpr int32_t kScorpion2Tech = 3;
constexpr int32_t kGameInfoScreen = 10;
constexpr int32_t kChallengeScreen = 14;
constexpr int32_t kChallengeRunningScreen = 254;
constexpr int32_t kGameRunningScreen = 255;

OleDate NowOle() {
    using namespace std::chrono;
    // Counts in UTC with the time of day as the fraction: 129600 seconds after the epoch are 1.5
    // days, giving 25570.5.
    const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    return seconds / 86400.0 + 25569.0;  // 1970-01-01 is day 25569
}

}  // namespace

bool SameRomNames(const server_msg::RomNames& a, const server_msg::RomNames& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (Comparable(a[i]) != Comparable(b[i])) return false;
    return true;
}

void TakeOver::Status(std::string text) {
    StatusLog.push_back(text);
    StatusText = std::move(text);
    if (host_.status) host_.status(StatusText);
}

bool TakeOver::Accept(Request kind, const char* procedure) {
    OnlineSession& session = client_.Session;
    // A machine nobody asked for would replace whatever the player is doing.
    const Request requested = requested_;
    // Cleared before the checks, so a refused message uses the request up too and a repeat of it
    // finds none.
    requested_ = Request::None;
    if (requested != kind) {
        client_.LogProblem(procedure, "no such start was requested; the message is ignored");
        return false;
    }
    // A second start while one runs, or while a game or a challenge runs,
    // would replace a machine the player is using.
    if (Busy() || session.OnlineGameRunning != 0 || session.ChallengeActive != 0) {
        client_.LogProblem(procedure, "a game is already running; the message is ignored");
        return false;
    }
    // Set before any step can fail, since Fail reads it to choose the abort. The old state and
    // layout are dropped only now, so a refused message leaves those of a running game in place.
    challenge_ = kind == Request::Challenge;
    state_.clear();
    layout_.reset();
    StatusLog.clear();
    Status("Retrieving Game Settings");
    if (challenge_) {
        session.ChallengeActive = 1;
        if (host_.challengeActive) host_.challengeActive(true);
    } else {
        session.OnlineGameRunning = 1;
        if (host_.gameRunning) host_.gameRunning(true);
    }
    if (host_.lockMenus) host_.lockMenus();
    return true;
}

void TakeOver::TakeOverGame(server_msg::TakeOverGame message) {
    if (!Accept(Request::Game, "TakeOverGame")) return;
    message_ = std::move(message);
    step_ = Stage::CollectStatus;
}

void TakeOver::StartChallenge(server_msg::ChallengeStart message) {
    if (!Accept(Request::Challenge, "StartChallenge")) return;
    client_.Session.ChallengeMode = message.challengeMode;
    // A challenge reuses the game's message type so that Step has one input to read. Only the size
    // bound and the compressed state come from the server; the challenge route goes round the
    // status and layout version checks.
    message_ =
        server_msg::TakeOverGame{1, message.stateUpperBound, 0, 0, std::move(message.compressed)};
    step_ = Stage::CollectState;
}

void TakeOver::ReceiveChallengeEnd(const server_msg::ChallengeEnd& message) {
    OnlineSession& session = client_.Session;
    // ChallengeActive is already 1 while the challenge is still loading, so Busy is tested too and
    // an end that arrives then is ignored.
    if (session.ChallengeActive == 0 || Busy()) {
        client_.LogProblem("ReceiveChallengeEnd", "no challenge runs; message 37 ignored");
        return;
    }
    client_.Lists.ChallengeDetails.highScores = message.highScores;
    ++client_.Lists.Version;
    if (host_.leave) host_.leave();
    if (host_.unlockMenus) host_.unlockMenus();
    // The details request goes before the screen's own message.
    client_.Send(client_msg::RequestChallengeDetails{session.UserId, session.SelectedArcadeId});
    if (host_.show) host_.show(kChallengeScreen);
    session.ChallengeActive = 0;
    if (host_.challengeActive) host_.challengeActive(false);
    Status("");
}

void TakeOver::Fail(const std::string& reason) {
    if (challenge_)
        AbortChallenge(reason);
    else
        AbortGame(reason);
}

// A call runs the current stage and stores the next one in step_; only CheckStatus goes on into
// the following stage in the same turn. A failed check leaves through an abort, which sets Idle,
// so later calls do nothing.
void TakeOver::Step() {
    switch (step_) {
        case Stage::Idle: return;
        case Stage::CollectStatus:
            Status("Collecting Game Status");
            step_ = Stage::CollectState;
            return;
        case Stage::CollectState: {
            Status(challenge_ ? "Collecting Challenge" : "Collecting State");
            // Inflate gets both the announced bound and the host's cap. The compressed bytes are
            // released whether it succeeds or not, as no later stage reads them.
            auto state = Inflate(message_.compressed, message_.stateUpperBound, stateCap_);
            message_.compressed.clear();
            message_.compressed.shrink_to_fit();
            if (!state) return Fail("Aborted: State Decompression Failed");
            state_ = std::move(*state);
            step_ = challenge_ ? Stage::CheckEmpty : Stage::CheckStatus;
            return;
        }
        case Stage::CheckStatus:
            Status("Checking Game Status");
            if (message_.status == 0) return AbortGame("Aborted: Game Already In Use");
            [[fallthrough]];
        case Stage::CheckEmpty:
            // all_of is true for an empty range, so a state with no bytes is turned down here like
            // one of zeros.
            if (std::all_of(state_.begin(), state_.end(), [](uint8_t b) { return b == 0; }))
                return Fail("Aborted: Saved State is Empty");
            step_ = Stage::LoadLayout;
            return;
        case Stage::LoadLayout: {
            Status("Loading Layout");
            const std::string& name = challenge_ ? client_.Lists.ChallengeDetails.layoutName
                                                 : client_.Lists.GameDetails.layoutName;
            if (host_.loadLayout) layout_ = host_.loadLayout(name);
            // Accept left layout_ empty, so a host without loadLayout ends here too. The later
            // stages rely on layout_ being set.
            if (!layout_) return Fail("Aborted: Layout Could Not Be Loaded");
            step_ = Stage::CheckData;
            return;
        }
        case Stage::CheckData: {
            Status("Checking For Matching Data");
            const LoadedLayout& layout = *layout_;
            server_msg::RomNames program, sound, dotMatrix;
            if (challenge_) {
                const auto& roms = client_.Lists.ChallengeDetails.roms;
                for (size_t i = 0; i < kRomNameSlots; ++i) {
                    program[i] = roms[i].program;
                    sound[i] = roms[i].sound;
                    dotMatrix[i] = roms[i].dotMatrix;
                }
            } else {
                const server_msg::GameDetails& details = client_.Lists.GameDetails;
                program = details.programRoms;
                sound = details.soundRoms;
                dotMatrix = details.dotMatrixRoms;
            }
            if (HeaderField(state_, 0) != layout.tech)
                return Fail("Aborted: Tech Type Does Not Match");
            // Only a game carries a layout version. It is converted because the layout holds a
            // float: 1.1 in double precision would not equal 1.1f.
            if (!challenge_ && static_cast<float>(message_.layoutVersion) != layout.layoutVersion)
                return AbortGame("Aborting: Wrong Layout Version");
            // This number indexes the per-profile ROM lists, so it is checked first: 0 to 15 pass,
            // while 16 or the -1 of a short state fails before any lookup.
            const int32_t profile = HeaderField(state_, 2);
            if (profile < 0 || profile >= static_cast<int32_t>(kLayoutProfiles))
                return Fail("Aborted: Saved State Does Not Fit This Machine");
            const auto p = static_cast<size_t>(profile);
            if (!SameRomNames(layout.programRoms[p], program))
                return Fail("Aborting: Program ROMs Do Not Match");
            if (!SameRomNames(layout.soundRoms, sound))
                return Fail("Aborting: Sound ROMs Do Not Match");
            if (layout.tech == kScorpion2Tech && !SameRomNames(layout.dotMatrixRoms[p], dotMatrix))
                return Fail("Aborting: Dot Matrix ROMs Do Not Match");
            // The whole stream is checked before the machine is touched: its
            // length for this board and every field the board indexes with.
            const std::string problem = host_.checkState ? host_.checkState(state_) : std::string();
            if (!problem.empty()) {
                client_.LogProblem("TakeOverGame", problem);
                return Fail("Aborted: Saved State Does Not Fit This Machine");
            }
            step_ = Stage::LoadTextures;
            return;
        }
        // This stage and the four after it, up to Reset, only show their text and move on, one
        // turn each. The machine itself is first touched by applyState in the Apply stage.
        case Stage::LoadTextures:
            Status("Loading Textures");
            step_ = Stage::LoadSounds;
            return;
        case Stage::LoadSounds:
            Status("Loading Sounds");
            step_ = Stage::LoadRoms;
            return;
        case Stage::LoadRoms:
            Status("Loading ROMs");
            step_ = Stage::ClearTables;
            return;
        case Stage::ClearTables:
            Status("Clearing Tables");
            step_ = Stage::Reset;
            return;
        case Stage::Reset:
            Status("Resetting Game");
            step_ = Stage::Apply;
            return;
        case Stage::Apply: {
            Status("Applying State");
            const std::string problem = host_.applyState ? host_.applyState(state_) : std::string();
            if (!problem.empty()) {
                client_.LogProblem("TakeOverGame", problem);
                return Fail("Aborted: Saved State Does Not Fit This Machine");
            }
            Finish();
            return;
        }
    }
}

void TakeOver::Finish() {
    // Idle comes first, so Busy is already false when the host's callback runs. layout_ is set, as
    // Apply is reached only through LoadLayout.
    step_ = Stage::Idle;
    if (host_.running)
        host_.running("Orvex Online - " + layout_->layoutName,
                      challenge_ ? kChallengeRunningScreen : kGameRunningScreen);
    if (challenge_)
        client_.RunningTotal = Currency{0};
    else
        client_.SendGameStarted(NowOle());
    Status("Running Game");
}

void TakeOver::AbortGame(const std::string& reason) {
    OnlineSession& session = client_.Session;
    step_ = Stage::Idle;
    client_.Send(client_msg::AbortGame{session.UserId});
    // The server gives back a game it handed over; one held by another
    // player stays theirs.
    if (message_.status != 0) client_.MarkSelectedGame(1);
    Status(reason);
    session.OnlineGameRunning = 0;
    if (host_.gameRunning) host_.gameRunning(false);
    if (host_.unlockMenus) host_.unlockMenus();
    // The take-over may have loaded a layout: the player goes back to the
    // game's information with nothing loaded, as before the start.
    if (host_.rollBack) host_.rollBack(kGameInfoScreen);
    layout_.reset();
    // Only a game's abort drops the selection; AbortChallenge keeps it. It comes last, so the
    // calls above still find the old ids in the session.
    session.SelectedArcadeId = kNoneSelected;
    session.SelectedGameId = kNoneSelected;
}

// Unlike at a challenge's normal end, the flag falls before the host changes the screen.
void TakeOver::AbortChallenge(const std::string& reason) {
    OnlineSession& session = client_.Session;
    step_ = Stage::Idle;
    Status(reason);
    session.ChallengeActive = 0;
    if (host_.challengeActive) host_.challengeActive(false);
    if (host_.unlockMenus) host_.unlockMenus();
    if (host_.rollBack) host_.rollBack(kChallengeScreen);
    layout_.reset();
}

}  // namespace orvex::online
