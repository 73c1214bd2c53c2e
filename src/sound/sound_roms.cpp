/*
 * Loads the named sound ROM files end to end into one sound memory, recognises the sound system
 * from signature bytes and checks the order of the ROMs. LoadSoundROMs must run first, since it
 * sets the slot count and the sizes from which SlotStart derives each ROM's address.
 * DetectSoundSystem then examines each slot and returns a code, which SoundSystemText turns into
 * the stored system type and a log line. CheckROMOrder works from the formats that detection
 * recorded and may exchange ROMs in memory. The number codes passed between these methods are also
 * what selects the log texts.
 */
#include "sound/sound_roms.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "core/common/paths.h"
#include "core/common/vb_numbers.h"

namespace orvex::sound {

namespace {

// The text "NULL" marks an unused slot just as an empty name does.
bool Named(const std::string& name) {
    return !name.empty() && name != "NULL";
}

std::string Tabs(int32_t n) {
    return std::string(static_cast<size_t>(n), '\t');
}

}  // namespace

std::string SoundLine(std::string_view level, int32_t tabs, std::string_view text) {
    return std::string(level) + Tabs(tabs) + std::string(text);
}

// The division is done in floating point, so 1536 bytes count as 1.5 and not 1.
std::string KiloText(int64_t bytes) {
    return core::DoubleText(static_cast<double>(bytes) / 1024.0);
}

// Adds up the sizes of the slots before this one: with sizes 131072 and 65536 in slots 0 and 1,
// slot 2 starts at 196608. The result holds only once those sizes have been measured.
int32_t SoundROMState::SlotStart(int32_t slot) const {
    int32_t start = 0;
    for (int32_t i = 0; i < slot && i < kSoundROMSlots; ++i)
        start += SoundROMSizes[static_cast<size_t>(i)];
    return start;
}

// Returns 0 on success, 1 when no slot is named, slot + 2 when that slot's file cannot be found or
// measured, and 6 for other failures. The files are all measured before one is copied, so the slot
// addresses and the total are settled first.
int32_t SoundROMLoader::LoadSoundROMs() {
    s_.SoundROMCount = kNoSlotNamed;
    for (int32_t slot = 0; slot < kSoundROMSlots; ++slot) {
        // Old sizes are cleared in every slot, or a smaller set would keep sizes from the set
        // before it.
        s_.SoundROMSizes[static_cast<size_t>(slot)] = 0;
        // The count is the highest named slot plus one, not the number of names. An unnamed slot
        // below it is still looked for like the rest.
        if (Named(s_.SoundROMNames[static_cast<size_t>(slot)])) s_.SoundROMCount = slot + 1;
    }
    // Leaves before the clearing below, so the sound memory and its total size keep their earlier
    // contents.
    if (s_.SoundROMCount == kNoSlotNamed) return 1;
    try {
        Log(SoundLine("SUCCESS", 2, std::to_string(s_.SoundROMCount) + " Sound ROMs to be loaded"));
        std::fill(s_.SoundROM.begin(), s_.SoundROM.end(), 0);
        Log(SoundLine("SUCCESS", 2, "Sound Memory Cleared"));
        s_.SoundROMTotalSize = 0;
        std::array<std::filesystem::path, kSoundROMSlots> files;
        int64_t total = 0;
        for (int32_t slot = 0; slot < s_.SoundROMCount; ++slot) {
            const auto i = static_cast<size_t>(slot);
            std::error_code error;
            std::filesystem::path file;
            try {
                file = core::ResolveBareName(romFolder_, s_.SoundROMNames[i]);
            } catch (const std::exception&) {
                // A name that cannot be resolved is reported as a missing file, not as the general
                // failure 6 of the outer handler.
                return slot + 2;
            }
            if (!std::filesystem::is_regular_file(file, error)) return slot + 2;
            const auto size = static_cast<int64_t>(std::filesystem::file_size(file, error));
            if (error) return slot + 2;
            total += size;
            // The running total is a 32-bit count: past it the load fails.
            if (total > std::numeric_limits<int32_t>::max()) return 6;
            files[i] = file;
            s_.SoundROMSizes[i] = static_cast<int32_t>(size);
            s_.SoundROMTotalSize = static_cast<int32_t>(total);
            Log(SoundLine("INFORMATION", 1,
                          "Sound ROM " + std::to_string(slot) + " size: " + KiloText(size) + "k"));
        }
        Log(SoundLine("INFORMATION ", 1,
                      "Total Sound ROM Size: " + KiloText(s_.SoundROMTotalSize) + "k"));
        // A set larger than the sound memory fails before any byte is
        // copied: a part-copied set could send the ROM-order swap past the
        // memory's end.
        if (total > kSoundROMSize) return 6;
        for (int32_t slot = 0; slot < s_.SoundROMCount; ++slot) {
            const auto i = static_cast<size_t>(slot);
            std::ifstream in(files[i], std::ios::binary);
            const int32_t start = s_.SlotStart(slot);
            // A file that changed size since it was measured is read only
            // as far as its slot reaches.
            in.read(reinterpret_cast<char*>(s_.SoundROM.data() + start), s_.SoundROMSizes[i]);
            // A file that could not be opened gives 0 bytes and fails here too, unless its slot is
            // empty. Slots copied before the failure stay in memory.
            if (!in && in.gcount() != s_.SoundROMSizes[i]) return 6;
            Log(SoundLine("FOUND ", 2, (romFolder_ / s_.SoundROMNames[i]).string()));
        }
    } catch (const std::exception&) {
        return 6;
    }
    return 0;
}

std::string SoundROMLoader::SoundLoadResultText(int32_t result) const {
    switch (result) {
        case 0: return SoundLine("SUCCESS", 2, "Load Successfull");
        case 1: return SoundLine("FAILURE", 2, "No Rom Assigned");
        case 2:
        case 3:
        case 4:
        case 5:
            // Results 2 to 5 stand for slots 0 to 3, so result 3 names the file of slot 1.
            return SoundLine(
                "FAILURE", 2,
                "ROM file " + s_.SoundROMNames[static_cast<size_t>(result - 2)] + " not found");
        default: return SoundLine("FAILURE", 2, "Internal Unknown Error");
    }
}

// Returns a code for SoundSystemText, which sets the final SoundSystemType; until then the type is
// 0. The bank list is emptied first because DetectROMFormat appends to it.
int32_t SoundROMLoader::DetectSoundSystem() {
    s_.SoundROMFormats.fill(kNotExamined);
    s_.SoundSystemType = 0;
    s_.OKIBankCount = 0;
    s_.OKIBankStarts.clear();
    const int32_t slots = s_.SoundROMCount == kNoSlotNamed ? 0 : s_.SoundROMCount;
    for (int32_t slot = 0; slot < slots; ++slot)
        s_.SoundROMFormats[static_cast<size_t>(slot)] = DetectROMFormat(slot);
    int32_t combined = 0;
    bool examined = false;
    for (int32_t format : s_.SoundROMFormats) {
        if (format == kNotExamined) continue;
        examined = true;
        // Each format is a separate bit and an unknown ROM adds 0. Formats 1 and 0 combine to 1,
        // so an unrecognised ROM does not spoil the result, while 1 and 2 combine to 3, which
        // matches no case and is returned as a conflict, 6.
        combined |= format;
    }
    // Code 3 here means that no slot was examined; it is not the combination of formats 1 and 2.
    if (!examined) return 3;
    switch (combined) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 32: return combined;
        default: return 6;
    }
}

// Besides giving the text, this stores the system type, so it has to be called with the detection
// result before SoundSystemType is read.
std::string SoundROMLoader::SoundSystemText(int32_t code) {
    auto success = [](std::string_view what) {
        return SoundLine("SUCCESS", 2, "Sound System is detected as " + std::string(what));
    };
    switch (code) {
        case 0: s_.SoundSystemType = 0; return SoundLine("FAILURE", 2, "ROM is Unknown");
        case 1: s_.SoundSystemType = 1; return success("OKI6376");
        case 2: s_.SoundSystemType = 2; return success("NEC7759");
        case 3:
            s_.SoundSystemType = kLoadAborted;
            return SoundLine("FAILURE", 2, "No ROMs were asserted as used");
        case 4: s_.SoundSystemType = 4; return success("YMZ280B - Scorp2");
        case 8: s_.SoundSystemType = 8; return success("YMZ280B - Epoch Style 1");
        case 16: s_.SoundSystemType = 16; return success("YMZ280B - Scorp4");
        case 32: s_.SoundSystemType = 32; return success("YMZ280B - Epoch Style 2");
        default:
            s_.SoundSystemType = kLoadAborted;
            return SoundLine("FAILURE", 2, "Sound ROMs have conflicting signatures");
    }
}

// Returns the format bit of the first signature that matches, or 0, so the order of the tests
// decides between ROMs that would fit two. An OKI match also records a bank, so a second call for
// the same slot would list that bank twice.
int32_t SoundROMLoader::DetectROMFormat(int32_t slot) {
    const int64_t st = s_.SlotStart(slot);
    auto b = [this](int64_t a) { return s_.B(a); };
    if (b(st + 1) == 0x5A && b(st + 2) == 0xA5 && b(st + 3) == 0x69 && b(st + 4) == 0x55) return 2;
    // The upper two bits of bytes 0 and 4 are ignored: 0xC0 passes, 0x01 does not.
    if ((b(st) & 0x3F) == 0 && b(st + 1) == 0 && b(st + 2) == 0 && (b(st + 4) & 0x3F) == 0 &&
        b(st + 5) == 0x02 && b(st + 6) == 0x20) {
        s_.OKIBankStarts.push_back(static_cast<int32_t>(st));
        ++s_.OKIBankCount;
        return 1;
    }
    // From here on the tests read from the start of the sound memory, not of the slot, so slots
    // without a NEC or OKI signature of their own all get the same answer. This one needs 0x20 at
    // addresses 1, 17, 33 and so on up to 305.
    bool scorp2 = true;
    for (int32_t k = 0; k < 20; ++k)
        if (b(1 + 16 * k) != 0x20) scorp2 = false;
    if (scorp2) return 4;
    // Bytes 2 to 5 form an address, highest byte first. They are widened before shifting, since a
    // top byte of 0x80 or more would not fit a signed 32-bit value.
    const int64_t p = static_cast<int64_t>(b(2)) << 24 | static_cast<int64_t>(b(3)) << 16 |
                      static_cast<int64_t>(b(4)) << 8 | b(5);
    // The low byte is left out of the comparison: with a total of 0x12300, an address of 0x123FF
    // still passes. The check inside the loop therefore keeps the read within the sound memory.
    if ((p & ~int64_t{0xFF}) <= s_.SoundROMTotalSize) {
        for (int64_t j = 0; j <= 31; ++j) {
            if (p + j + 3 > kSoundROMSize - 1) break;
            // The signature may begin at any of 32 positions from the address; its second byte is
            // not tested.
            if (b(p + j) == 0x43 && b(p + j + 2) == 0x30 && b(p + j + 3) == 0x30) return 8;
        }
    }
    if (b(10) == 0 && b(11) == 0 && b(12) == 0x2B && b(13) == 0x11 && b(14) == 0x02) return 32;
    if (b(4) == 0x50 && b(5) == 0x52) return 16;
    return 0;
}

// Bit 0 of pairs selects slots 0 and 1, bit 1 selects slots 2 and 3. The result has the same bits
// set for selected pairs that were left alone because their sizes differ, so 0 means that all were
// exchanged.
int32_t SoundROMLoader::SwapSoundROMs(int32_t pairs) {
    int32_t unswapped = 0;
    for (int32_t pair = 0; pair < 2; ++pair) {
        if (!(pairs & (1 << pair))) continue;
        const auto first = static_cast<size_t>(2 * pair);
        const int32_t size = s_.SoundROMSizes[first];
        if (size != s_.SoundROMSizes[first + 1]) {
            unswapped |= 1 << pair;
            continue;
        }
        auto begin = s_.SoundROM.begin() + s_.SlotStart(2 * pair);
        // Rotating by half the range exchanges two blocks of equal size in place, and because the
        // sizes match, every slot start stays valid.
        std::rotate(begin, begin + size, begin + 2 * size);
    }
    return unswapped;
}

std::string SoundROMLoader::SwapResultText(int32_t result) {
    if (result == 0) return SoundLine("SUCCESS", 2, "ROMs Reversed Successfully");
    if (result & 2) return SoundLine("FAILED", 1, "ROMs 2 and 3 are not the same size");
    return SoundLine("FAILED", 1, "ROMs 0 and 1 are not the same size");
}

void SoundROMLoader::CheckROMOrder(const std::function<bool()>& askSwap) {
    const auto& r = s_.SoundROMFormats;
    const int32_t slots = s_.SoundROMCount;
    int32_t reversed = 0;
    if (slots == 2 || slots == 4) {
        // In a pair where just one ROM has the OKI signature, that ROM is expected first. Formats
        // 0 and 1 in slots 0 and 1 mark the pair as reversed; 1 and 0 do not.
        if (r[1] == 1 && r[0] != 1) reversed |= 1;
        if (slots == 4 && r[3] == 1 && r[2] != 1) reversed |= 2;
    }
    // Two ROMs that both carry the signature, or four that carry it in slots 0 and 2 only, need
    // the alternate bankswitch.
    const bool alternate = (slots == 2 && r[0] == 1 && r[1] == 1) ||
                           (slots == 4 && r[0] == 1 && r[1] != 1 && r[2] == 1 && r[3] != 1);
    if (reversed != 0) {
        Log(SoundLine("IMPORTANT", 1,
                      (reversed & 1) ? "ROMs 0 and 1 appear to be loaded backwards"
                                     : "ROMs 2 and 3 appear to be loaded backwards"));
        // One answer covers every marked pair, and an empty askSwap counts as a refusal.
        if (askSwap && askSwap())
            Log(SwapResultText(SwapSoundROMs(reversed)));
        else
            Log(SoundLine("WARNING", 2, "Bankswitch detection may fail if ROM order is incorrect"));
    } else {
        Log(SoundLine("SUCCESS", 2, "ROM order appears to be correct"));
    }
    s_.OKIAlternateBankswitch = alternate ? 1 : 0;
    Log(SoundLine(
        "INFORMATION", 1,
        alternate ? "Requires Alternate Bankswitch" : "Doesn't Require Alternate Bankswitch"));
}

}  // namespace orvex::sound
