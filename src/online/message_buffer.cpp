/*
 * Packs and unpacks the basic field types of a message as little-endian bytes, whatever the byte
 * order of the machine. The writing side only appends. The reading side passes each field through
 * Need before it touches the bytes and moves the offset afterwards, so the fields must be read in
 * the order they were written.
 */
#include "online/message_buffer.h"

#include <bit>
#include <cstring>

namespace orvex::online {

namespace {

// Shifts the unsigned counterpart, so negative values travel as their two's complement bits. The
// lowest byte goes first: 258 as an int32_t becomes 02 01 00 00.
template <class T>
void AppendLittle(std::vector<uint8_t>& out, T value) {
    using U = std::make_unsigned_t<T>;
    auto u = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

}  // namespace

void MessageBuffer::AddInteger(int32_t value) {
    AppendLittle(bytes_, value);
}

void MessageBuffer::AddCurrency(Currency value) {
    AppendLittle(bytes_, value.units);
}

void MessageBuffer::AddDate(OleDate value) {
    // A date travels as the eight bytes of its double, bit for bit, and GetDate turns them back
    // without rounding.
    AppendLittle(bytes_, std::bit_cast<int64_t>(value));
}

void MessageBuffer::AddText(const std::string& text) {
    AddInteger(static_cast<int32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void MessageBuffer::AddBytes(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void MessageReader::Need(int64_t count) const {
    // Left() cannot wrap below zero: the constructor refuses an empty message, and the offset
    // moves only by amounts checked here.
    if (count < 0 || static_cast<uint64_t>(count) > Left())
        throw ProtocolError("message ends inside a field");
}

void MessageReader::Expect(int64_t items, size_t minBytes) const {
    if (items < 0) throw ProtocolError("negative count");
    // Divides instead of multiplying, so a huge count cannot overflow. With 10 bytes left and 4
    // per item, two items pass and three throw. A `minBytes` of 0 sets no limit.
    if (minBytes != 0 && static_cast<uint64_t>(items) > Left() / minBytes)
        throw ProtocolError("count larger than the message");
}

uint8_t MessageReader::GetByte() {
    Need(1);
    return bytes_[offset_++];
}

int32_t MessageReader::GetInteger() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[offset_ + i]) << (8 * i);
    offset_ += 4;
    return static_cast<int32_t>(v);
}

Currency MessageReader::GetCurrency() {
    Need(8);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(bytes_[offset_ + i]) << (8 * i);
    offset_ += 8;
    return Currency{static_cast<int64_t>(v)};
}

OleDate MessageReader::GetDate() {
    return std::bit_cast<double>(GetCurrency().units);
}

std::string MessageReader::GetText() {
    // A negative length is caught by Need, before the cast to size_t could turn it into a huge
    // one.
    int32_t length = GetInteger();
    Need(length);
    std::string text(reinterpret_cast<const char*>(bytes_.data() + offset_),
                     static_cast<size_t>(length));
    offset_ += static_cast<size_t>(length);
    return text;
}

std::vector<uint8_t> MessageReader::GetBytes(int64_t count) {
    Need(count);
    std::vector<uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(offset_),
                             bytes_.begin() + static_cast<std::ptrdiff_t>(offset_ + count));
    offset_ += static_cast<size_t>(count);
    return out;
}

void MessageReader::Skip(int64_t count) {
    Need(count);
    offset_ += static_cast<size_t>(count);
}

}  // namespace orvex::online
