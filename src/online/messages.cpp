/*
 * Converts between typed messages and their bytes. Each message type has a static Visit that hands
 * its fields to a visitor: Writer appends them to a buffer, while Reader and LenientReader fill
 * them from one, so a single field order serves both directions. Decoding picks the variant
 * alternative whose kId equals the id byte; an id that matches none gives an empty optional, while
 * a malformed message throws ProtocolError. State blocks are compressed, expanded and hashed by
 * the functions at the end.
 */
#include "online/messages.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <functional>
#include <utility>

namespace orvex::online {

namespace {

// Has the same method names and argument order as Reader and LenientReader, because one Visit is
// instantiated with each of them. This is why some methods take an argument they ignore. A new
// kind of field needs a method in all three.
class Writer {
  public:
    explicit Writer(MessageBuffer& b) : b_(b) {}
    void Byte(uint8_t v) { b_.AddByte(v); }
    void Integer(int32_t v) { b_.AddInteger(v); }
    void Money(Currency v) { b_.AddCurrency(v); }
    void Date(OleDate v) { b_.AddDate(v); }
    void Text(const std::string& v) { b_.AddText(v); }
    // Sends the index of the last byte, not the size: three bytes announce 2, and an empty block
    // announces -1.
    void UpperBoundBytes(const std::vector<uint8_t>& v) {
        b_.AddInteger(static_cast<int32_t>(v.size()) - 1);
        b_.AddBytes(v);
    }
    void LengthBytes(const std::vector<uint8_t>& v) {
        b_.AddInteger(static_cast<int32_t>(v.size()));
        b_.AddBytes(v);
    }
    // Writes the length alone and hands it back. The bytes go out separately through BytesAndPad,
    // so other fields may stand between the two.
    void LengthOf(const std::vector<uint8_t>& v, int32_t& length) {
        length = static_cast<int32_t>(v.size());
        b_.AddInteger(length);
    }
    // The block and the one spare byte that follows it on the wire.
    void BytesAndPad(const std::vector<uint8_t>& v, int32_t) {
        b_.AddBytes(v);
        b_.AddByte(0);
    }
    template <class T>
    void List(const std::vector<T>& items) {
        b_.AddInteger(static_cast<int32_t>(items.size()));
        for (const T& item : items) T::Visit(item, *this);
    }
    // The table size matters only when reading, where the count comes from outside.
    void IntegerList(const std::vector<int32_t>& items, size_t) {
        b_.AddInteger(static_cast<int32_t>(items.size()));
        for (int32_t i : items) b_.AddInteger(i);
    }
    // The count travels in one byte, so the list may hold at most 255 texts.
    void ByteCountedTexts(const std::vector<std::string>& items) {
        b_.AddByte(static_cast<uint8_t>(items.size()));
        for (const auto& t : items) b_.AddText(t);
    }
    void TrailingBytes(const std::vector<uint8_t>& v, size_t size) {
        // A block of any other size is left out entirely; the reader then finds too few bytes and
        // takes the block as absent.
        if (v.size() == size) b_.AddBytes(v);
    }

  private:
    MessageBuffer& b_;
};

class Reader {
  public:
    explicit Reader(MessageReader& r) : r_(r) {}
    void Byte(uint8_t& v) { v = r_.GetByte(); }
    void Integer(int32_t& v) { v = r_.GetInteger(); }
    void Money(Currency& v) { v = r_.GetCurrency(); }
    void Date(OleDate& v) { v = r_.GetDate(); }
    void Text(std::string& v) { v = r_.GetText(); }
    void UpperBoundBytes(std::vector<uint8_t>& v) {
        // Held in 64 bits so that adding one to the largest int32_t cannot overflow. An upper
        // bound of -1 reads an empty block, and anything lower becomes a negative count, which
        // GetBytes refuses.
        int64_t n = r_.GetInteger();
        v = r_.GetBytes(n + 1);
    }
    void LengthBytes(std::vector<uint8_t>& v) {
        int32_t p = r_.GetInteger();
        v = p > 0 ? r_.GetBytes(p) : std::vector<uint8_t>{};
    }
    void LengthOf(std::vector<uint8_t>&, int32_t& length) {
        length = r_.GetInteger();
        if (length < 0) throw ProtocolError("negative block length");
    }
    void BytesAndPad(std::vector<uint8_t>& v, int32_t length) {
        // Checks the block and its spare byte together, before the block is copied: a length of 10
        // needs 11 bytes left.
        r_.Expect(static_cast<int64_t>(length) + 1, 1);
        v = r_.GetBytes(length);
        r_.Skip(1);
    }
    // A count below 1 announces an empty list.
    template <class T>
    void List(std::vector<T>& items) {
        int32_t count = r_.GetInteger();
        items.clear();
        if (count <= 0) return;
        // The count is weighed against the smallest size an entry can have before the vector
        // grows. The entries' own fields are still checked one by one as Visit reads them.
        r_.Expect(count, T::kMinBytes);
        items.resize(static_cast<size_t>(count));
        for (T& item : items) T::Visit(item, *this);
    }
    void IntegerList(std::vector<int32_t>& items, size_t cap) {
        int32_t count = r_.GetInteger();
        items.clear();
        if (count <= 0) return;
        // The cap protects the client's fixed tables, so a larger count fails even when the
        // message really holds that many items.
        if (static_cast<size_t>(count) > cap)
            throw ProtocolError("more items than the table holds");
        r_.Expect(count, 4);
        items.resize(static_cast<size_t>(count));
        for (int32_t& i : items) i = r_.GetInteger();
    }
    void ByteCountedTexts(std::vector<std::string>& items) {
        uint8_t count = r_.GetByte();
        // Each text takes at least the four bytes of its length, even when it is empty.
        r_.Expect(count, 4);
        items.assign(count, {});
        for (auto& t : items) t = r_.GetText();
    }
    // Present only when the whole block is there; a reader that knows
    // nothing of it stops before it.
    void TrailingBytes(std::vector<uint8_t>& v, size_t size) {
        v = r_.Left() >= size ? r_.GetBytes(static_cast<int64_t>(size)) : std::vector<uint8_t>{};
    }

  private:
    MessageReader& r_;
};

// The buffer opens with the type's id byte, and Visit then appends the fields behind it.
template <class Variant>
std::vector<uint8_t> EncodeVariant(const Variant& message) {
    return std::visit(
        [](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            MessageBuffer buffer(T::kId);
            Writer w(buffer);
            T::Visit(m, w);
            return buffer.Take();
        },
        message);
}

// Reads what a message holds and leaves every field past its end at its
// initial value, telling `missing` once for each such field. Counts are still
// held to what the message and the client's tables can take.
class LenientReader {
  public:
    LenientReader(MessageReader& r, const std::function<void()>& missing)
        : strict_(r), missing_(missing) {}
    void Byte(uint8_t& v) { Try([&] { strict_.Byte(v); }); }
    void Integer(int32_t& v) { Try([&] { strict_.Integer(v); }); }
    void Money(Currency& v) { Try([&] { strict_.Money(v); }); }
    void Date(OleDate& v) { Try([&] { strict_.Date(v); }); }
    void Text(std::string& v) { Try([&] { strict_.Text(v); }); }
    // The block fields of the other messages are read as strictly as ever.
    void UpperBoundBytes(std::vector<uint8_t>& v) { strict_.UpperBoundBytes(v); }
    void LengthBytes(std::vector<uint8_t>& v) { strict_.LengthBytes(v); }
    void LengthOf(std::vector<uint8_t>& v, int32_t& length) { strict_.LengthOf(v, length); }
    void BytesAndPad(std::vector<uint8_t>& v, int32_t length) { strict_.BytesAndPad(v, length); }
    void TrailingBytes(std::vector<uint8_t>& v, size_t size) { strict_.TrailingBytes(v, size); }
    template <class T>
    void List(std::vector<T>& items) {
        // Entries go through the strict reader, so a list that is cut short throws out of the
        // whole decode and is not reported through `missing`.
        strict_.List(items);
    }
    // There is no Expect here, because the message may hold fewer items than it announces; the cap
    // alone bounds the allocation. A count of 5 with only 8 bytes left gives two values, three
    // zeros and three calls of `missing`. An absent count reads as 0 and gives an empty list.
    void IntegerList(std::vector<int32_t>& items, size_t cap) {
        int32_t count = 0;
        Integer(count);
        items.clear();
        if (count <= 0) return;
        if (static_cast<size_t>(count) > cap)
            throw ProtocolError("more items than the table holds");
        items.resize(static_cast<size_t>(count));
        for (int32_t& i : items) Integer(i);
    }
    void ByteCountedTexts(std::vector<std::string>& items) {
        uint8_t count = 0;
        Byte(count);
        items.assign(count, {});
        for (auto& t : items) Text(t);
    }

  private:
    // The strict methods assign only after a successful read, so a throw leaves the field
    // untouched. Other exceptions, such as a failed allocation, pass through.
    template <class F>
    void Try(F read) {
        try {
            read();
        } catch (const ProtocolError&) {
            missing_();
        }
    }
    Reader strict_;
    // Only a reference is kept, so the callback must outlive this reader.
    const std::function<void()>& missing_;
};

// Tries the alternatives in variant order, and the first with a matching id wins. An empty message
// throws from the MessageReader constructor. Bytes left over after the last field are ignored.
template <class Variant, class MakeReader, size_t... I>
std::optional<Variant> DecodeVariant(std::span<const uint8_t> bytes, MakeReader makeReader,
                                     std::index_sequence<I...>) {
    MessageReader reader(bytes);
    std::optional<Variant> out;
    auto tryOne = [&]<size_t N>() {
        using T = std::variant_alternative_t<N, Variant>;
        if (out || reader.Id() != T::kId) return;
        T message;
        auto r = makeReader(reader);
        T::Visit(message, r);
        // Built by position, not by type, so the alternative is the one whose id was matched.
        out.emplace(std::in_place_index<N>, std::move(message));
    };
    (tryOne.template operator()<I>(), ...);
    return out;
}

constexpr auto kStrict = [](MessageReader& r) { return Reader(r); };

}  // namespace

std::vector<uint8_t> Encode(const ServerMessage& message) {
    return EncodeVariant(message);
}
std::vector<uint8_t> Encode(const ClientMessage& message) {
    return EncodeVariant(message);
}

std::optional<ServerMessage> DecodeServerMessage(std::span<const uint8_t> bytes) {
    return DecodeVariant<ServerMessage>(
        bytes, kStrict, std::make_index_sequence<std::variant_size_v<ServerMessage>>{});
}

std::optional<ClientMessage> DecodeClientMessage(std::span<const uint8_t> bytes) {
    return DecodeVariant<ClientMessage>(
        bytes, kStrict, std::make_index_sequence<std::variant_size_v<ClientMessage>>{});
}

bool IsMiniGameMessage(uint8_t id) {
    // Relies on the mini-game ids forming one unbroken run from StartBingo to StartSpin; a message
    // of another kind given an id in between would be read leniently.
    return id >= server_msg::StartBingo::kId && id <= server_msg::StartSpin::kId;
}

std::optional<ServerMessage> DecodeMiniGameMessage(std::span<const uint8_t> bytes,
                                                   const std::function<void()>& missing) {
    // The empty test must come first, since the id is read straight from the span. Here an empty
    // message gives an empty optional and does not throw.
    if (bytes.empty() || !IsMiniGameMessage(bytes[0])) return std::nullopt;
    return DecodeVariant<ServerMessage>(
        bytes, [&](MessageReader& r) { return LenientReader(r, missing); },
        std::make_index_sequence<std::variant_size_v<ServerMessage>>{});
}

std::vector<uint8_t> Deflate(std::span<const uint8_t> state) {
    // The worst-case size is reserved first; compress2 then replaces `size` with the bytes really
    // written, and the vector is cut to that.
    uLongf size = compressBound(state.size());
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, state.data(), state.size(), Z_BEST_SPEED) != Z_OK)
        throw ProtocolError("state compression failed");
    out.resize(size);
    return out;
}

std::optional<std::vector<uint8_t>> Inflate(std::span<const uint8_t> compressed, int32_t upperBound,
                                            size_t cap) {
    // The bound is the index of the last byte, so the state is one byte larger and a cap of 100
    // admits bounds up to 99. Checked before the allocation, as the value comes from the message.
    if (upperBound < 0 || static_cast<size_t>(upperBound) >= cap) return std::nullopt;
    // A sender may leave the state's last byte out of the stream: that byte
    // then reads as 0, as the state's upper bound still announces it.
    std::vector<uint8_t> out(static_cast<size_t>(upperBound) + 1);
    uLongf size = out.size();
    // For a bound of 9 the buffer has 10 bytes: a stream of 10 or 9 is accepted, one of 8 is
    // refused. A longer stream does not fit the buffer, and uncompress reports that as an error.
    if (uncompress(out.data(), &size, compressed.data(), compressed.size()) != Z_OK ||
        size + 1 < out.size())
        return std::nullopt;
    return out;
}

Sha256Digest Sha256(std::span<const uint8_t> bytes) {
    Sha256Digest digest{};
    unsigned int size = 0;
    // A failure throws a plain runtime_error, so a handler for ProtocolError does not mistake it
    // for a bad message.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 ||
        size != digest.size())
        throw std::runtime_error("SHA-256 failed");
    return digest;
}

}  // namespace orvex::online
