#pragma once
// The saved-state stream and the one visitor that walks it. A block is a
// function over a StateStream that names each field once with its width:
//
//     s.Four(reg.A, 0, 0xFF, "A");   // a 4-byte field, valid from 0 to 255
//
// The same function writes a stream, checks one, and reads one, so writer
// and reader cannot drift. Fields are little-endian; a 4-byte field turns a
// floating-point value into the nearest whole number, a half to the even
// neighbour, and a value beyond 32 bits into 0; a 2-byte field keeps the low
// 16 bits of that whole number; a byte field the low 8 bits.
//
// Loading is two passes over the same blocks: Check walks every field and
// tests the length and each bounded one without storing anything, so a refused stream
// leaves the machine exactly as it was; Read then stores. A field given with
// bounds is one the machine indexes or selects memory with.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvex::savestate {

enum class StreamMode { Write, Check, Read };

// Where one block starts in the stream, for messages and tests.
struct BlockMark {
    std::string name;
    size_t offset = 0;
};

// The 4-byte field's conversion: nearest whole number, halves to even; a
// value outside the signed 32-bit range gives 0.
template <class T>
int32_t ToStateLong(T value) {
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return 0;
        const double rounded = std::nearbyint(static_cast<double>(value));
        if (rounded < -2147483648.0 || rounded > 2147483647.0) return 0;
        return static_cast<int32_t>(rounded);
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? -1 : 0;
    } else {
        return static_cast<int32_t>(value);
    }
}

// False for a value the 4-byte field cannot convert (written as 0).
template <class T>
bool StateLongFits(T value) {
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return false;
        const double rounded = std::nearbyint(static_cast<double>(value));
        return rounded >= -2147483648.0 && rounded <= 2147483647.0;
    } else {
        return true;
    }
}

class StateStream {
  public:
    static constexpr int32_t kAny = std::numeric_limits<int32_t>::min();

    // A stream written into `out` from its end on.
    static StateStream Writer(std::vector<uint8_t>& out) { return StateStream(out); }
    static StateStream Checker(std::span<const uint8_t> in) {
        return StateStream(in, StreamMode::Check);
    }
    static StateStream Reader(std::span<const uint8_t> in) {
        return StateStream(in, StreamMode::Read);
    }

    StreamMode Mode() const { return mode_; }
    bool Writing() const { return mode_ == StreamMode::Write; }
    bool Storing() const { return mode_ == StreamMode::Read; }

    // Names the block the next fields belong to.
    void Block(std::string_view name) { blocks_.push_back({std::string(name), Position()}); }
    const std::vector<BlockMark>& Blocks() const { return blocks_; }
    size_t Position() const { return mode_ == StreamMode::Write ? out_->size() : at_; }
    // The bytes a check or read has not reached yet; 0 while writing.
    size_t Remaining() const { return mode_ == StreamMode::Write ? 0 : in_.size() - at_; }

    // False once a check found the stream short or a field out of bounds;
    // Problem() then says where.
    bool Good() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }
    // The 4-byte fields written as 0 because their values could not be
    // converted.
    int32_t Unconvertible() const { return unconvertible_; }

    template <class T>
    void Byte(T& cell) {
        if (Writing()) {
            Put(static_cast<uint32_t>(ToStateLong(cell)), 1);
        } else if (Has(1)) {
            Store(cell, static_cast<int32_t>(Get<1>()));
        }
    }

    // A run of byte fields (a memory image), tested for length once when
    // the stream holds it whole.
    void Bytes(std::span<uint8_t> cells) {
        if (Writing()) {
            out_->insert(out_->end(), cells.begin(), cells.end());
            return;
        }
        if (Remaining() < cells.size()) {
            for (uint8_t& cell : cells) Byte(cell);
            return;
        }
        if (Storing())
            std::copy_n(in_.begin() + static_cast<ptrdiff_t>(at_), cells.size(), cells.begin());
        at_ += cells.size();
    }

    template <class T>
    int32_t Two(T& cell, int32_t lo = kAny, int32_t hi = kAny, std::string_view name = {}) {
        if (Writing()) {
            const int32_t value = ToStateLong(cell);
            Put(static_cast<uint32_t>(value), 2);
            return static_cast<int16_t>(value);
        }
        if (!Has(2)) return 0;
        const int32_t value = static_cast<int16_t>(Get<2>());
        Bound(value, lo, hi, name);
        Store(cell, value);
        return value;
    }

    // A 4-byte field; with bounds, a value outside lo..hi refuses the
    // stream, and the refusal names the field by `name`. Returns the value
    // written or decoded, for checks that relate two fields.
    template <class T>
    int32_t Four(T& cell, int32_t lo = kAny, int32_t hi = kAny, std::string_view name = {}) {
        if (Writing()) {
            if (!StateLongFits(cell)) ++unconvertible_;
            const int32_t value = ToStateLong(cell);
            Put(static_cast<uint32_t>(value), 4);
            return value;
        }
        if (!Has(4)) return 0;
        const auto value = static_cast<int32_t>(Get<4>());
        Bound(value, lo, hi, name);
        if constexpr (std::is_same_v<T, int16_t>) Bound(value, -32768, 32767, name);
        Store(cell, value);
        return value;
    }

    // Refuses the stream unless `holds`: for rules between fields.
    void Require(bool holds) {
        if (!holds && !Writing()) Refuse("values that do not fit together");
    }

    // Several unbounded 4-byte fields in order. Most of a state is such
    // runs, so a run the stream holds whole is tested for length once: a
    // check then has nothing to test in it (no field has bounds) and steps
    // over it, and a read stores each field.
    template <class... T>
    void Fours(T&... cells) {
        constexpr size_t kBytes = 4 * sizeof...(T);
        constexpr bool kBounded = (std::is_same_v<T, int16_t> || ...);
        if (Writing() || kBounded || Remaining() < kBytes) {
            (Four(cells), ...);
            return;
        }
        if (mode_ == StreamMode::Check) {
            at_ += kBytes;
            return;
        }
        // A read stores straight from the run: the mode and the widths are
        // known here, not tested again for each field.
        const uint8_t* p = in_.data() + at_;
        at_ += kBytes;
        ((cells = static_cast<T>(static_cast<int32_t>(Word(p))), p += 4), ...);
    }

  private:
    // Room for a board's blocks from the start: growing the marks one block
    // at a time moved them all several times in each check and read.
    static constexpr size_t kBlocksAtStart = 64;
    explicit StateStream(std::vector<uint8_t>& out) : mode_(StreamMode::Write), out_(&out) {
        blocks_.reserve(kBlocksAtStart);
    }
    StateStream(std::span<const uint8_t> in, StreamMode mode) : mode_(mode), in_(in) {
        blocks_.reserve(kBlocksAtStart);
    }

    void Bound(int32_t value, int32_t lo, int32_t hi, std::string_view name) {
        if (lo == kAny || (value >= lo && value <= hi)) return;
        Refuse((name.empty() ? std::string("a value") : std::string(name)) + " of " +
               std::to_string(value) + ", out of its range " + std::to_string(lo) + " to " +
               std::to_string(hi) + ",");
    }
    void Put(uint32_t bits, int bytes) {
        for (int i = 0; i < bytes; ++i) out_->push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    bool Has(size_t bytes) {
        if (in_.size() - at_ >= bytes) return true;
        Refuse("its end");
        at_ = in_.size();
        return false;
    }
    // Straight-line, the width fixed where the field is read: a state is
    // some 40,000 fields.
    template <int Bytes>
    uint32_t Get() {
        const uint8_t* p = in_.data() + at_;
        at_ += Bytes;
        if constexpr (Bytes == 1) {
            return p[0];
        } else if constexpr (Bytes == 2) {
            return p[0] | uint32_t{p[1]} << 8;
        } else {
            return Word(p);
        }
    }
    static uint32_t Word(const uint8_t* p) {
        return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
    template <class T>
    void Store(T& cell, int32_t value) {
        if (mode_ != StreamMode::Read) return;
        cell = static_cast<T>(value);
    }
    void Refuse(std::string_view what) {
        if (!problem_.empty()) return;
        problem_ = std::string(what) + " in the " +
                   (blocks_.empty() ? std::string("header") : blocks_.back().name) + " block";
    }

    StreamMode mode_;
    std::vector<uint8_t>* out_ = nullptr;
    std::span<const uint8_t> in_;
    size_t at_ = 0;
    std::vector<BlockMark> blocks_;
    std::string problem_;
    int32_t unconvertible_ = 0;
};

}  // namespace orvex::savestate
