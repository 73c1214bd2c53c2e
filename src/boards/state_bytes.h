#pragma once
// A board's state as a plain run of bytes, written and read by the one
// visitor every state record offers: each 32-bit cell as four little-endian
// bytes, a byte image as its bytes. The same walk drives both directions, so
// the two cannot drift; the saved-state stream wraps these bytes in its own
// blocks.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "chips/pia6821/pia_state.h"

namespace orvex::boards {

class StateWriter {
  public:
    explicit StateWriter(std::vector<uint8_t>& out) : out_(out) {}

    template <class T>
    void operator()(int32_t, std::string_view, const T& field) {
        if constexpr (std::is_same_v<T, int32_t>) {
            Put(static_cast<uint32_t>(field));
        } else if constexpr (std::is_same_v<T, float>) {
            Put(std::bit_cast<uint32_t>(field));
        } else if constexpr (std::is_same_v<T, chips::PIAIrqText>) {
            // Shown by the debugger and rebuilt by the next pass.
            Put(0);
        } else {
            static_assert(std::is_same_v<T, std::span<uint8_t>>, "a cell type the state lacks");
            out_.insert(out_.end(), field.begin(), field.end());
        }
    }

  private:
    void Put(uint32_t bits) {
        for (int shift = 0; shift < 32; shift += 8)
            out_.push_back(static_cast<uint8_t>(bits >> shift));
    }

    std::vector<uint8_t>& out_;
};

// Reads what StateWriter wrote. Running past the end leaves the fields it
// could not fill alone and sets Failed(); the caller checks the length first.
class StateReader {
  public:
    explicit StateReader(std::span<const uint8_t> in) : in_(in) {}

    template <class T>
    void operator()(int32_t, std::string_view, T& field) {
        if constexpr (std::is_same_v<T, int32_t>) {
            if (Has(4)) field = static_cast<int32_t>(Get());
        } else if constexpr (std::is_same_v<T, float>) {
            if (Has(4)) field = std::bit_cast<float>(Get());
        } else if constexpr (std::is_same_v<T, chips::PIAIrqText>) {
            if (Has(4)) Get();
            field.Clear();
        } else {
            static_assert(std::is_same_v<T, std::span<uint8_t>>, "a cell type the state lacks");
            if (!Has(field.size())) return;
            for (uint8_t& byte : field) byte = in_[at_++];
        }
    }

    bool Failed() const { return failed_; }
    bool AtEnd() const { return at_ == in_.size(); }

  private:
    bool Has(size_t bytes) {
        if (in_.size() - at_ >= bytes) return true;
        failed_ = true;
        return false;
    }
    uint32_t Get() {
        uint32_t bits = 0;
        for (int shift = 0; shift < 32; shift += 8) bits |= uint32_t{in_[at_++]} << shift;
        return bits;
    }

    std::span<const uint8_t> in_;
    size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace orvex::boards
