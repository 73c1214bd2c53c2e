/*
 * Turns the bytes a machine sends on its data port into readable lines in the capture model's
 * message list, and reports coin, token and fault messages to the online side. ReceiveByte is
 * given one byte per call. A small state machine in ProcessByte then either starts a message,
 * confirms a one-byte event or gathers a body that CompleteMessage finally prints. The position
 * within a message is kept in the DataPortState, not in local variables, so a message can span
 * calls and go on after a state is restored. The tables at the top hold the wording and the pence
 * values.
 */
#include "chips/dataport/data_port_decoder.h"

#include <algorithm>
#include <array>
#include <exception>

#include "chips/services.h"
#include "core/common/helpers.h"
#include "core/common/status_log.h"

namespace orvex::chips {

namespace {

// Picks the online call that Event makes for a line; None means the line is shown and nothing is
// reported.
enum class Money : uint8_t { None, CoinIn, TokenIn, CoinOut, TokenOut };

struct EventEntry {
    std::string_view text;
    Money money;
    // Passed on as the amount when `money` is not None, and left at 0 otherwise.
    int32_t pence;
};

// The position in kEvents is the type minus this, so the table's order and its 64 entries must
// match the range 32-95: type 52 is entry 20, "Coin In: £1".
constexpr int32_t kFirstEvent = 32;
constexpr int32_t kLastEvent = 95;

// Single-byte events 32-95, shown when the type byte arrives twice in a row.
constexpr std::array<EventEntry, 64> kEvents = {{
    {"Paid To Float: Token", Money::None, 0},
    {"Paid To Float: 10p", Money::None, 0},
    {"Paid To Float: 20p", Money::None, 0},
    {"Paid To Float: 50p", Money::None, 0},
    {"Paid To Float: £1", Money::None, 0},
    {"Paid To Float: £2", Money::None, 0},
    {"Paid To Float: £5", Money::None, 0},
    {"Note In: £20", Money::None, 0},
    {"Note In: £50", Money::None, 0},
    {"Coin In: 2p", Money::None, 0},
    {"Coin Out: 2p", Money::None, 0},
    {"Cash Door Status: Open", Money::None, 0},
    {"Cash Door Status: Closed", Money::None, 0},
    {"Service Door Status: Open", Money::None, 0},
    {"Service Door Status: Closed", Money::None, 0},
    {"VTP +10p", Money::None, 0},
    {"Coin In: 5p", Money::CoinIn, 5},
    {"Coin In: 10p", Money::CoinIn, 10},
    {"Coin In: 20p", Money::CoinIn, 20},
    {"Coin In: 50p", Money::CoinIn, 50},
    {"Coin In: £1", Money::CoinIn, 100},
    {"Coin In: £2", Money::CoinIn, 200},
    {"Note In: £5", Money::None, 0},
    {"Note In: £10", Money::None, 0},
    {"Token In: 5p", Money::TokenIn, 5},
    {"Token In: 10p", Money::TokenIn, 10},
    {"Token In: 20p", Money::TokenIn, 20},
    {"Token In: 50p", Money::TokenIn, 50},
    {"Token In: £1", Money::TokenIn, 100},
    {"Token In: £2", Money::TokenIn, 200},
    {"Token In: £5", Money::TokenIn, 500},
    {"Token In: £10", Money::TokenIn, 1000},
    {"Coin Out: 5p", Money::CoinOut, 5},
    {"Coin Out: 10p", Money::CoinOut, 10},
    {"Coin Out: 20p", Money::CoinOut, 20},
    {"Coin Out: 50p", Money::CoinOut, 50},
    {"Coin Out: £1", Money::CoinOut, 100},
    {"Coin Out: £2", Money::CoinOut, 200},
    {"Coin Out: £5", Money::None, 0},
    {"Coin Out: £10", Money::None, 0},
    {"Token Out: 5p", Money::TokenOut, 5},
    {"Token Out: 10p", Money::TokenOut, 10},
    {"Token Out: 20p", Money::TokenOut, 20},
    {"Token Out: 50p", Money::TokenOut, 50},
    {"Token Out: £1", Money::TokenOut, 100},
    {"Token Out: £2", Money::TokenOut, 200},
    {"Token Out: £5", Money::TokenOut, 500},
    {"Token Out: £10", Money::TokenOut, 1000},
    {"Coin Refill: 5p", Money::None, 0},
    {"Coin Refill: 10p", Money::None, 0},
    {"Coin Refill: 20p", Money::None, 0},
    {"Coin Refill: 50p", Money::None, 0},
    {"Coin Refill: £1", Money::None, 0},
    {"Coin Refill: £2", Money::None, 0},
    {"Coin Refill: £5", Money::None, 0},
    {"Coin Refill: £10", Money::None, 0},
    {"Token Refill: 5p", Money::None, 0},
    {"Token Refill: 10p", Money::None, 0},
    {"Token Refill: 20p", Money::None, 0},
    {"Token Refill: 50p", Money::None, 0},
    {"Token Refill: £1", Money::None, 0},
    {"Token Refill: £2", Money::None, 0},
    {"Token Refill: £5", Money::None, 0},
    {"Token Refill: £10", Money::None, 0},
}};

struct CodeText {
    std::string_view code;
    std::string_view text;
};

// A code not listed here is shown as it was received.
constexpr std::array<CodeText, 12> kMakers = {{
    {"CLL", "Crystal Leisure Ltd"},
    {"BAR", "Barcrest"},
    {"BWB", "BWB Machines"},
    {"CWL", "Coinworld Leisure"},
    {"EMP", "Empire Games Ltd"},
    {"BEL", "Bell Fruit Manufacturing"},
    {"BFM", "Bell Fruit Machines Ltd"},
    {"GGG", "Global Games Ltd"},
    {"MML", "Maygay Machines Ltd"},
    {"PCP", "PCP"},
    {"GEM", "Gemini Games"},
    {"UNG", "Union Games"},
}};

// Float levels by the letter '@' (64) to 'O' (79).
constexpr std::array<std::string_view, 16> kFloatLevels = {
    "5p Coin Float Level = ",   "10p Coin Float Level = ",  "20p Coin Float Level = ",
    "50p Coin Float Level = ",  "£1 Coin Float Level = ",   "£2 Coin Float Level = ",
    "£5 Coin Float Level = ",   "£10 Coin Float Level = ",  "5p Coin Float Level = ",
    "10p Coin Float Level = ",  "20p Token Float Level = ", "50p Token Float Level = ",
    "£1 Token Float Level = ",  "£2 Token Float Level = ",  "£5 Token Float Level = ",
    "£10 Token Float Level = ",
};

constexpr std::array<CodeText, 9> kMachineTypes = {{
    {"A", "Type: AWP"},
    {"B", "Type: All Cash"},
    {"C", "Type: Club"},
    {"D", "Type: Casino Slot"},
    {"S", "Type: SWP"},
    {"V", "Type: Video"},
    {"J", "Type: Jukebox"},
    {"P", "Type: Pool"},
    {"X", "Type: Other"},
}};

// The types whose next byte is a length, followed by that many body bytes. A type added here also
// needs to pass BecomesPending, or it never starts, and needs a case in CompleteMessage, or its
// body is gathered and nothing is shown.
constexpr bool HasBody(int32_t type) {
    return (type >= 96 && type <= 102) || type == 113 || type == 241;
}

// The types that wait for at least one more byte. The range from kFirstEvent to 102 covers the
// one-byte events 32-95 and the body types 96-102 together.
constexpr bool BecomesPending(int32_t type) {
    return type == 4 || type == 7 || (type >= kFirstEvent && type <= 102) || type == 113 ||
           type == 241;
}

// Pence as pounds in the shortest decimal form: 500 "5", 250 "2.5", 5 "0.05".
std::string Pounds(int32_t pence) {
    std::string text = std::to_string(pence / 100);
    // Expects pence of 0 or more, as the digits are built from the remainder. The tens digit is
    // always written once there is a fraction, so 105 gives "1.05", while a trailing zero is left
    // off.
    const int32_t fraction = pence % 100;
    if (fraction == 0) return text;
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    return text;
}

}  // namespace

DataPortDecoder::DataPortDecoder(DataPortState& port, DataCaptureModel& capture,
                                 OnlineMoney& online, core::ErrorList& errors)
    : port_(port), capture_(capture), online_(online), errors_(errors) {}

void DataPortDecoder::ReceiveByte(int32_t value) {
    port_.ReceivedByte = static_cast<int16_t>(value & 0xFF);
    // The raw log has its own try block, so a failure while adding to it is recorded and the byte
    // is still decoded below.
    if (capture_.EDCRawEnabled) {
        try {
            capture_.EnsureLoaded(port_);
            capture_.LogList.Add("Byte:" + core::DecToHex(value & 0xFF) +
                                 " Char: " + core::DecAsciiConv(value & 0xFF));
            capture_.LogList.SelectLast();
        } catch (const std::exception&) {
            errors_.LogCurrentException("ProcessEDC");
        }
    }
    ProcessEDC();
}

void DataPortDecoder::ProcessEDC() {
    try {
        capture_.EnsureLoaded(port_);
        // Checked before the byte is decoded, so the lines one message adds stay together even
        // when they take the list past the limit; the clearing waits for the next byte.
        if (capture_.MessagesList.Count() > kMessageListLimit) capture_.MessagesList.Clear();
        ProcessByte(port_.ReceivedByte & 0xFF);
        capture_.MessagesList.SelectLast();
    } catch (const std::exception&) {
        // A failure ends here and does not reach the caller. The pending state stays as it was
        // when the exception was thrown, which is why the code below clears it before it produces
        // any lines.
        errors_.LogCurrentException("ProcessEDC");
    }
}

void DataPortDecoder::ProcessByte(int32_t b) {
    const int32_t pending = port_.PendingType;
    // An event counts only when its byte comes twice in a row: 52, 52 shows "Coin In: £1", while
    // 52, 96 drops the 52 and lets 96 open a message with a body.
    if (pending >= kFirstEvent && pending <= kLastEvent && pending != b) {
        // A single-byte event not repeated at once is dropped, and this byte
        // starts a new message.
        port_.PendingType = 0;
    }
    // Read again because the check above may have just cleared it.
    const int32_t type = port_.PendingType;
    if (type == 0) {
        TypeByte(b);
    } else if (type == 4 || type == 7) {
        // These two types are shown when the following byte arrives, whatever its value, and that
        // byte is used up by it.
        Show(type == 4 ? "Alert: Mode Changed" : "EDC: Idle");
        port_.PendingType = 0;
    } else if (type >= kFirstEvent && type <= kLastEvent) {
        // Cleared first, so a third equal byte starts a new pair and does not repeat the event.
        port_.PendingType = 0;
        Event(type);
    } else if (HasBody(type)) {
        BodyByte(b);
    } else {
        // Reached when a refused length was stored as the type and is none of the known ones, such
        // as 200 after type 96. This byte is used up and the decoder is ready for a new type.
        port_.PendingType = 0;
    }
}

void DataPortDecoder::TypeByte(int32_t b) {
    if (b == 0) {
        Show("Null Message");
    } else if (BecomesPending(b)) {
        port_.PendingType = static_cast<int16_t>(b);
    } else {
        port_.PendingType = 0;
    }
}

// Takes the length first and then the body, telling them apart by Remaining: 0 or less means the
// length is still to come. A length of 0 leaves the type pending, so the next byte is again taken
// as a length.
void DataPortDecoder::BodyByte(int32_t b) {
    const int32_t type = port_.PendingType;
    if (port_.Remaining <= 0) {
        port_.Remaining = port_.BodyLength = static_cast<int16_t>(b);
        if ((type == 96 && b > 8) || (type == 98 && b > 32)) {
            // An impossible length is read as the type byte of a new message.
            port_.PendingType = static_cast<int16_t>(b);
            port_.Remaining = port_.BodyLength = 0;
        }
        // Zero-filled to one more than the length, so nothing of an earlier message is left in the
        // buffer.
        port_.Body.assign(static_cast<size_t>(port_.BodyLength) + 1, 0);
        return;
    }
    // Counting down before storing fills the buffer from the top: with a length of 8 the first
    // byte goes to index 7 and the last to index 0.
    port_.Remaining = static_cast<int16_t>(port_.Remaining - 1);
    // A restored state brings the counts but not the body buffer.
    const auto needed = static_cast<size_t>(std::max(port_.Remaining, port_.BodyLength)) + 1;
    if (port_.Body.size() < needed) port_.Body.resize(needed, 0);
    port_.Body[static_cast<size_t>(port_.Remaining)] = static_cast<int16_t>(b);
    if (port_.Remaining == 0) {
        // Cleared before the message is printed, so an exception there cannot leave the decoder
        // stuck in this body. BodyLength and Body stay, as CompleteMessage reads them.
        port_.PendingType = 0;
        CompleteMessage(type);
    }
}

// Indexes the buffer as stored, so 0 is the last byte received. An index outside the buffer reads
// as 0, which lets the printing code handle bodies shorter than it expects without checks of its
// own.
int32_t DataPortDecoder::BodyAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= port_.Body.size()) return 0;
    return port_.Body[static_cast<size_t>(index)];
}

// Both ends are included, and the text is empty when lastK is below firstK.
std::string DataPortDecoder::BodyText(int32_t firstK, int32_t lastK) const {
    std::string text;
    for (int32_t k = firstK; k <= lastK; ++k) text += core::DecAsciiConv(B(k) & 0xFF);
    return text;
}

void DataPortDecoder::Show(std::string line) {
    capture_.MessagesList.Add(std::move(line));
}

// `type` must lie within 32-95, which ProcessByte has checked, since it indexes the table
// directly.
void DataPortDecoder::Event(int32_t type) {
    const EventEntry& e = kEvents[static_cast<size_t>(type - kFirstEvent)];
    Show(std::string(e.text));
    if (e.money == Money::None) return;
    // Amounts are passed on only while a game or challenge is running and its mode is not 0.
    const bool onlineCounts = online_.OnlineGameRunning() && online_.OnlineMode() != 0;
    const bool challengeCounts = online_.ChallengeActive() && online_.ChallengeMode() != 0;
    switch (e.money) {
        case Money::CoinIn:
            if (onlineCounts) online_.SendCoinIn(e.pence);
            break;
        case Money::TokenIn:
            if (onlineCounts) online_.SendTokenIn(e.pence);
            break;
        case Money::CoinOut:
            if (onlineCounts) {
                // An online game takes precedence: the running total of a challenge grows only
                // when the online game does not count the payout. Money going in is never added to
                // that total.
                online_.SendCoinOut(e.pence);
            } else if (challengeCounts) {
                online_.AddToRunningTotal(e.pence);
            }
            break;
        case Money::TokenOut:
            if (onlineCounts) {
                online_.SendTokenOut(e.pence);
            } else if (challengeCounts) {
                online_.AddToRunningTotal(e.pence);
            }
            break;
        case Money::None: break;
    }
}

void DataPortDecoder::ShowFault(bool critical) {
    const std::string_view kind = critical ? "CRITICAL FAULT" : "NON-CRITICAL FAULT";
    Show("*** " + std::string(kind) + " ***");
    // All three texts are built before any is sent. The description runs to the end of the body
    // and is empty when the length is below 3.
    const std::string lines[] = {
        "Fault Number: " + BodyText(1, 1),
        "Fault Data: " + BodyText(2, 2),
        "Fault Description: " + BodyText(3, port_.BodyLength),
    };
    for (const std::string& line : lines) {
        Show(line);
        // Only the three detail lines go to the online side; the framing lines stay in the local
        // list.
        online_.SendDataCaptureMessage(line);
    }
    Show("*** " + std::string(kind) + " END ***");
}

void DataPortDecoder::CompleteMessage(int32_t type) {
    switch (type) {
        case 96: {
            const std::string code = BodyText(1, 3);
            // Starts as the code itself, so an unknown maker still gets a line.
            std::string maker = code;
            for (const CodeText& m : kMakers) {
                if (m.code == code) maker = m.text;
            }
            Show("Manufacturer Name: " + maker);
            const int32_t protocol = B(4);
            Show(protocol == 'N'   ? "Data Protocol: No"
                 : protocol == 'P' ? "Data Protocol: Yes"
                                   : "Data Protocol: Unknown (Error!)");
            Show("Game ID: " + BodyText(5, 8));
            break;
        }
        case 97: {
            // The last three body bytes: letter, then a signed word high byte first.
            const int32_t letter = BodyAt(2);
            // For the last bytes 'E', 0x01, 0x2C the level is 1 * 256 + 44 = 300, and 'E' is entry
            // 5, giving "£2 Coin Float Level = 300".
            const int32_t level =
                core::UWordToSWord(((BodyAt(1) & 0xFF) << 8) | (BodyAt(0) & 0xFF));
            if (letter >= '@' && letter <= 'O') {
                Show(std::string(kFloatLevels[static_cast<size_t>(letter - '@')]) +
                     std::to_string(level));
            } else {
                Show("Float Level - Undefined");
            }
            break;
        }
        case 98: {
            Show("Version: " + BodyText(1, 3));
            switch (B(4)) {
                case 'T': Show("Payout: Cash and Token"); break;
                case 'C': Show("Payout: Cash Only"); break;
                case 'X': Show("Payout: Not Applicable"); break;
                default: Show("Payout: Unknown (Error!)"); break;
            }
            const std::string percentage = BodyText(5, 7);
            Show(percentage == "000" ? std::string("Percentage: Variable / Not Set")
                                     : "Percentage: " + percentage + "%");
            const std::string machineType = BodyText(8, 8);
            // A letter that is not in the table adds no line, unlike the payout and diversion
            // bytes, which report an unknown value.
            for (const CodeText& t : kMachineTypes) {
                if (t.code == machineType) Show(std::string(t.text));
            }
            // The byte's numeric value is the stake in pence, so 25 shows "25p"; 49 is set apart
            // to mean a variable stake.
            const int32_t stake = B(9);
            Show(stake == 49 ? std::string("Stake: Variable")
                             : "Stake: " + std::to_string(stake) + "p");
            switch (B(10)) {
                case 'P': Show("Diversion: Passive"); break;
                case 'A': Show("Diversion: Active"); break;
                case 'X': Show("Diversion: Not Applicable"); break;
                default: Show("Diversion: Unknown (Error!)"); break;
            }
            break;
        }
        case 99: ShowFault(true); break;
        case 100: ShowFault(false); break;
        case 101: {
            const int32_t flags = B(1);
            if (flags & 0x20) Show("MESSAGE: Link Offered\r\n");
            if (flags & 0x80) Show("MESSAGE: Link Used\r\n");
            // A 12-bit amount in pence, its top four bits taken from the low half of the flags
            // byte. Flags 0x21 with a second byte of 0xF4 give 256 + 244 = 500, shown as "£5"
            // after the link offered line. The largest is 4095, or "40.95".
            const int32_t prize = (flags & 0x0F) * 256 + (B(2) & 0xFF);
            if (prize != 0) Show("Prize Awarded £" + Pounds(prize) + "\r\n");
            break;
        }
        case 102: Show("DATA: " + BodyText(1, port_.BodyLength)); break;
        case 113:
        case 241:
            Show("DATA: " + BodyText(1, port_.BodyLength));
            // The prefix is the type in hexadecimal. The tune number is counted from the end of
            // the body, as its third last byte, and shows as 0 when the body has fewer than three.
            Show(std::string(type == 113 ? "71" : "F1") +
                 " Tune Number: " + std::to_string(BodyAt(2)));
            break;
        default: break;
    }
}

}  // namespace orvex::chips
