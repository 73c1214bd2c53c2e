#pragma once
// One online message as it travels: an id byte and its fields in a fixed
// order, with no tags or padding. The writer appends at a running offset; the
// reader checks every width, length and count against the bytes left before
// it copies or allocates anything, so a short or lying message fails with a
// ProtocolError and never reads past its end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvex::online {

// Money in units of 1/10000 pound (12500 is 1.25 pounds).
struct Currency {
    int64_t units = 0;
    static constexpr Currency FromPounds(double pounds) {
        return Currency{static_cast<int64_t>(pounds * 10000.0 + (pounds < 0 ? -0.5 : 0.5))};
    }
    constexpr double Pounds() const { return static_cast<double>(units) / 10000.0; }
    bool operator==(const Currency&) const = default;
};

// Days since 30 December 1899, the time of day as the fraction.
using OleDate = double;

class ProtocolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class MessageBuffer {
  public:
    explicit MessageBuffer(uint8_t id) { bytes_.push_back(id); }

    void AddByte(uint8_t value) { bytes_.push_back(value); }
    void AddInteger(int32_t value);
    void AddCurrency(Currency value);
    void AddDate(OleDate value);
    // Texts travel as a 4-byte little-endian byte count and their UTF-8 bytes.
    void AddText(const std::string& text);
    void AddBytes(std::span<const uint8_t> bytes);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

class MessageReader {
  public:
    // Reads the fields after the id byte.
    explicit MessageReader(std::span<const uint8_t> message) : bytes_(message), offset_(1) {
        if (message.empty()) throw ProtocolError("empty message");
    }

    uint8_t Id() const { return bytes_[0]; }
    size_t Offset() const { return offset_; }
    size_t Left() const { return bytes_.size() - offset_; }

    uint8_t GetByte();
    int32_t GetInteger();
    Currency GetCurrency();
    OleDate GetDate();
    std::string GetText();
    // `count` raw bytes; the count is checked before anything is allocated.
    std::vector<uint8_t> GetBytes(int64_t count);
    void Skip(int64_t count);
    // Throws unless `items` entries of at least `minBytes` each can still be
    // there, so that a lying count cannot make the reader reserve memory.
    void Expect(int64_t items, size_t minBytes) const;

  private:
    void Need(int64_t count) const;
    std::span<const uint8_t> bytes_;
    size_t offset_;
};

}  // namespace orvex::online
