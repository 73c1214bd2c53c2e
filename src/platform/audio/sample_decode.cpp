/*
 * Turns a whole WAV or MP3 image held in memory into mono 16-bit samples at the source's own rate,
 * and writes 16-bit PCM back out as a WAV image. DecodeSoundFile looks at the first four bytes and
 * hands the image to DecodeWav or DecodeMp3; both average the channels of a frame into one value
 * and stop at kMaxDecodedSamples. A failed decode returns no value and puts a short reason in
 * `why` if the caller passed one. No state is kept between calls.
 */
#include "platform/audio/sample_decode.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace orvex::platform::audio {

namespace {

// Reads little-endian whatever the host's byte order. The caller must have checked that four bytes
// exist at `at`. Each byte is widened to unsigned before its shift, since a high byte shifted by
// 24 would not fit a signed int.
uint32_t Le32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
// Compares four bytes with no bounds check, so callers test the size first.
bool Tag(std::span<const uint8_t> b, size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

// Lets a decoder set the reason and return empty in one statement; `why` may be null.
std::optional<DecodedSound> Fail(std::string* why, const char* reason) {
    if (why) *why = reason;
    return std::nullopt;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::optional<DecodedSound> DecodeWav(std::span<const uint8_t> image, std::string* why) {
    if (image.size() < 12 || !Tag(image, 0, "RIFF") || !Tag(image, 8, "WAVE"))
        return Fail(why, "not a RIFF WAVE file");
    uint32_t channels = 0, rate = 0, bits = 0;
    uint16_t format = 0;
    bool haveFormat = false;
    size_t at = 12;
    // `at` never passes the end of the image, because a step is taken only when it fits in
    // `available`; the unsigned subtraction therefore cannot wrap. Eight bytes are a chunk's tag
    // and size.
    while (image.size() - at >= 8) {
        const uint32_t size = Le32(image, at + 4);
        const size_t body = at + 8;
        const size_t available = image.size() - body;
        if (Tag(image, at, "fmt ")) {
            if (size < 16 || size > available) return Fail(why, "format chunk cut short");
            format = Le16(image, body);
            channels = Le16(image, body + 2);
            rate = Le32(image, body + 4);
            bits = Le16(image, body + 14);
            // 0xFFFE marks the extensible layout, where the real format code opens the sub-format
            // field at offset 24; reading it needs 26 bytes of chunk.
            if (format == 0xFFFE && size >= 26) format = Le16(image, body + 24);
            haveFormat = true;
        } else if (Tag(image, at, "data")) {
            // The frame size comes from the format chunk, so the data cannot be interpreted before
            // it.
            if (!haveFormat) return Fail(why, "data before format");
            if (format != 1) return Fail(why, "not PCM");
            if (channels == 0 || channels > 8) return Fail(why, "bad channel count");
            if (bits != 8 && bits != 16) return Fail(why, "unsupported sample size");
            if (rate == 0 || rate > 384000) return Fail(why, "bad sample rate");
            // A data size past the file's end plays what the file holds.
            const size_t length = std::min<size_t>(size, available);
            const size_t frameBytes = channels * (bits / 8);
            // The division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2
            // frames. Zero frames still count as success here, with empty `pcm`.
            const size_t frames = std::min(length / frameBytes, kMaxDecodedSamples);
            DecodedSound sound;
            sound.rate = rate;
            sound.pcm.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                int32_t sum = 0;
                for (uint32_t c = 0; c < channels; ++c) {
                    const size_t p = body + f * frameBytes + c * (bits / 8);
                    // 8-bit WAV values are unsigned around 128, so 0 becomes -32768 and 255
                    // becomes 32512. Eight channels of 16-bit values fit easily in the 32-bit sum.
                    sum += bits == 16 ? static_cast<int16_t>(Le16(image, p))
                                      : (static_cast<int32_t>(image[p]) - 128) * 256;
                }
                sound.pcm[f] = static_cast<int16_t>(sum / static_cast<int32_t>(channels));
            }
            return sound;
        }
        // Chunks are padded to even sizes.
        const size_t step = static_cast<size_t>(size) + (size & 1u);
        if (step > available) break;
        at = body + step;
    }
    return Fail(why, "no data chunk");
}

std::optional<DecodedSound> DecodeMp3(std::span<const uint8_t> image, std::string* why) {
    if (image.empty()) return Fail(why, "empty file");
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> handle(mpg123_new(nullptr, &error),
                                                                     mpg123_delete);
    if (!handle) return Fail(why, "decoder unavailable");
    mpg123_handle* mh = handle.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted output formats, then allows only signed 16-bit at each rate the library
    // lists, so `block` can be read as int16_t.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh) != MPG123_OK) return Fail(why, "decoder unavailable");
    if (mpg123_feed(mh, image.data(), image.size()) != MPG123_OK) return Fail(why, "bad stream");

    DecodedSound sound;
    int channels = 1;
    std::vector<int16_t> block(8192);
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(mh, block.data(), block.size() * sizeof(int16_t), &done);
        // The format is announced before the first samples, and this is the only place
        // `sound.rate` is set.
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            sound.rate = static_cast<uint32_t>(rate);
            if (channels < 1) channels = 1;
            continue;
        }
        const size_t values = done / sizeof(int16_t);
        const auto perFrame = static_cast<size_t>(channels);
        for (size_t v = 0; v + perFrame <= values; v += perFrame) {
            int32_t sum = 0;
            for (size_t c = 0; c < perFrame; ++c) sum += block[v + c];
            sound.pcm.push_back(static_cast<int16_t>(sum / channels));
        }
        if (sound.pcm.size() >= kMaxDecodedSamples) {
            sound.pcm.resize(kMaxDecodedSamples);
            break;
        }
        if (result == MPG123_OK) continue;
        // Frames decoded before an error are kept; the call fails only if there were none.
        break;  // need more input (all was fed), done, or an error
    }
    if (sound.pcm.empty() || sound.rate == 0) return Fail(why, "no audio frames");
    return sound;
}

std::optional<DecodedSound> DecodeSoundFile(std::span<const uint8_t> image, std::string* why) {
    // A RIFF image that is not WAVE fails in DecodeWav and is not tried as MP3.
    if (image.size() >= 4 && Tag(image, 0, "RIFF")) return DecodeWav(image, why);
    return DecodeMp3(image, why);
}

std::vector<uint8_t> EncodeWav(std::span<const int16_t> interleaved, uint32_t channels,
                               uint32_t rate) {
    const uint32_t blockAlign = channels * 2;
    const auto dataSize = static_cast<uint32_t>(interleaved.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own tag and size field, hence 36 of the 44 header bytes. Four
    // stereo values at 48000 give 8 data bytes, a RIFF size of 44, 192000 bytes per second and a
    // 52-byte image.
    Put32(out, dataSize + 36);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataSize);
    for (int16_t v : interleaved) Put16(out, static_cast<uint16_t>(v));
    return out;
}

}  // namespace orvex::platform::audio
