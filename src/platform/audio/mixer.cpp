#include "platform/audio/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvex::platform::audio {

namespace {

constexpr uint32_t kVoiceKind = 1u;
constexpr uint32_t kSampleKind = 2u;
constexpr uint32_t kGenerationMask = 0x3FFFFu;
constexpr size_t kRenderChunk = 1024;
constexpr size_t kFeedChunk = 4096;
// One source value in the interpolator's 32.32 fixed point.
constexpr uint64_t kOne = uint64_t{1} << 32;
constexpr std::array<int16_t, 2> kSilence{};
// A push stream holds at most this many seconds beyond its ring.
constexpr double kMaxPendingSeconds = 10.0;

Handle MakeHandle(uint32_t kind, uint32_t generation, size_t index) {
    return kind << 30 | (generation & kGenerationMask) << 12 | static_cast<uint32_t>(index + 1);
}
uint32_t KindOf(Handle h) {
    return h >> 30;
}
uint32_t GenerationOf(Handle h) {
    return (h >> 12) & kGenerationMask;
}
size_t IndexOf(Handle h) {
    return (h & 0xFFFu) - 1;
}

// Rounds half away from zero and saturates, without a call into the maths
// library on every value.
int16_t ToSample(float v) {
    const float clamped = std::clamp(v, -32768.0f, 32767.0f);
    return static_cast<int16_t>(clamped + std::copysign(0.5f, clamped));
}

// Whether every value is 0, looking at all of them: that is vector code,
// where stopping at the first other value is not, and most pushes that
// start silent stay so.
bool AllZero(const int16_t* data, size_t count) {
    int16_t any = 0;
    for (size_t i = 0; i < count; ++i) any |= data[i];
    return any == 0;
}

// ToSample over a whole piece of the mix, which it overwrites. The three
// steps are three loops because the compiler makes vector code of each
// alone but of none of them together; the values come out as ToSample's.
void ToSamples(float* mix, int16_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) mix[i] = std::clamp(mix[i], -32768.0f, 32767.0f);
    for (size_t i = 0; i < count; ++i) mix[i] += std::copysign(0.5f, mix[i]);
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(static_cast<int32_t>(mix[i]));
}

// The first place after `i` whose value is not data[i] (or `count`). The
// runs of a square wave are long: eight values are compared at once where
// the machine has the vector instructions for it.
size_t RunEnd(const int16_t* data, size_t i, size_t count) {
    const int16_t v = data[i];
    size_t end = i + 1;
#if defined(__SSE2__)
    const __m128i same = _mm_set1_epi16(v);
    for (; end + 8 <= count; end += 8) {
        const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end));
        const auto equal = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(values, same)));
        if (equal != 0xFFFFu) return end + static_cast<size_t>(std::countr_one(equal)) / 2;
    }
#endif
    while (end < count && data[end] == v) ++end;
    return end;
}

float ClampRate(float hz) {
    return std::clamp(hz, 100.0f, 1000000.0f);
}

}  // namespace

SampleRing::SampleRing(size_t capacity)
    : data_(std::make_unique_for_overwrite<int16_t[]>(capacity)),
      capacity_(capacity),
      mask_(capacity - 1) {}

size_t SampleRing::Size() const {
    return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}

size_t SampleRing::Write(const int16_t* data, size_t count) {
    const size_t w = write_.load(std::memory_order_relaxed);
    const size_t r = read_.load(std::memory_order_acquire);
    const size_t n = std::min(count, capacity_ - (w - r));
    // Up to the end of the storage, then on from its start.
    const size_t at = w & mask_;
    const size_t first = std::min(n, capacity_ - at);
    std::copy_n(data, first, data_.get() + at);
    std::copy_n(data + first, n - first, data_.get());
    if (n != 0) heardEnd_.store(w + n, std::memory_order_relaxed);
    write_.store(w + n, std::memory_order_release);
    return n;
}

size_t SampleRing::WriteSilence(size_t count) {
    const size_t w = write_.load(std::memory_order_relaxed);
    const size_t r = read_.load(std::memory_order_acquire);
    const size_t n = std::min(count, capacity_ - (w - r));
    // A place still holds what was written there a lap ago: from a lap
    // past the last values heard, that was silence, and stays.
    const size_t lapPastHeard = heardEnd_.load(std::memory_order_relaxed) + capacity_;
    const size_t zeros = std::min(n, lapPastHeard > w ? lapPastHeard - w : 0);
    const size_t at = w & mask_;
    const size_t first = std::min(zeros, capacity_ - at);
    std::fill_n(data_.get() + at, first, int16_t{0});
    std::fill_n(data_.get(), zeros - first, int16_t{0});
    write_.store(w + n, std::memory_order_release);
    return n;
}

size_t SampleRing::Read(int16_t* out, size_t count) {
    const size_t r = read_.load(std::memory_order_relaxed);
    const size_t w = write_.load(std::memory_order_acquire);
    const size_t n = std::min(count, w - r);
    const size_t at = r & mask_;
    const size_t first = std::min(n, capacity_ - at);
    std::copy_n(data_.get() + at, first, out);
    std::copy_n(data_.get(), n - first, out + first);
    read_.store(r + n, std::memory_order_release);
    return n;
}

size_t SampleRing::Read(int16_t* out, size_t count, bool& heard) {
    const size_t r = read_.load(std::memory_order_relaxed);
    const size_t w = write_.load(std::memory_order_acquire);
    if (r < heardEnd_.load(std::memory_order_relaxed)) {
        heard = true;
        return Read(out, count);
    }
    heard = false;
    const size_t n = std::min(count, w - r);
    read_.store(r + n, std::memory_order_release);
    return n;
}

void SampleRing::Flush() {
    read_.store(write_.load(std::memory_order_acquire), std::memory_order_release);
}

void SampleRing::Reset() {
    heardEnd_.store(0, std::memory_order_relaxed);
    write_.store(0, std::memory_order_relaxed);
    read_.store(0, std::memory_order_release);
}

Mixer::Mixer(Output output) : output_(output) {
    for (auto& voice : voices_) voice = std::make_unique<Voice>();
    mix_.resize(kRenderChunk * 2);
    scratch_.resize(kRenderChunk);
    solo_.resize(kRenderChunk);
}

Mixer::~Mixer() {
    Free();
}

bool Mixer::Fail(int32_t code) {
    error_ = code;
    return false;
}

bool Mixer::Ok() {
    error_ = Error::Ok;
    return true;
}

bool Mixer::Init(int32_t device, uint32_t frequency, uint32_t) {
    if (initialised_) return Fail(Error::AlreadyInitialised);
    if (device < -1) return Fail(Error::Driver);
    mixRate_ = frequency >= 8000 && frequency <= 192000 ? frequency : 48000;
    consumerless_ = false;
    if (output_ == Output::Device) {
        std::string why;
        if (device == 0) {
            consumerless_ = true;
        } else if (!OpenDevice(frequency, why)) {
            // SDL's stand-in device keeps time like a real one, so queues
            // drain and samples end as they would be heard.
            std::string dummyWhy;
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
            if (!OpenDevice(frequency, dummyWhy)) consumerless_ = true;
            if (Log) Log("Sound: no audio device (" + why + "); the machines play silently");
        }
    }
    initialised_ = true;
    return Ok();
}

bool Mixer::OpenDevice(uint32_t frequency, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    sdlAudioStarted_ = true;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = static_cast<int>(mixRate_);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Mixer::DeviceCallback;
    want.userdata = this;
    (void)frequency;
    deviceId_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (deviceId_ == 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioStarted_ = false;
        return false;
    }
    mixRate_ = static_cast<uint32_t>(have.freq);
    SDL_PauseAudioDevice(deviceId_, 0);
    return true;
}

void Mixer::CloseDevice() {
    if (deviceId_ != 0) SDL_CloseAudioDevice(deviceId_);
    deviceId_ = 0;
    if (sdlAudioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioStarted_ = false;
}

bool Mixer::Free() {
    if (!initialised_) return Fail(Error::NotInitialised);
    // Closing waits for the device's callback, so nothing reads the voices after.
    CloseDevice();
    for (auto& voice : voices_) {
        voice->ring.Reset();
        voice->pending.clear();
        voice->pendingSilence = 0;
        voice->state.store(Vacant);
    }
    for (Sample& s : samples_) s.sound.reset();
    initialised_ = false;
    return Ok();
}

Handle Mixer::VoiceHandle(size_t index) const {
    return MakeHandle(kVoiceKind, voices_[index]->generation, index);
}

Mixer::Voice* Mixer::VoiceOf(Handle handle) {
    return const_cast<Voice*>(std::as_const(*this).VoiceOf(handle));
}

const Mixer::Voice* Mixer::VoiceOf(Handle handle) const {
    if (!initialised_ || KindOf(handle) != kVoiceKind || (handle & 0xFFFu) == 0) return nullptr;
    const size_t index = IndexOf(handle);
    if (index >= kVoices) return nullptr;
    const Voice& voice = *voices_[index];
    const uint8_t state = voice.state.load(std::memory_order_acquire);
    if (state == Vacant || state == Releasing || state == Released) return nullptr;
    if ((voice.generation & kGenerationMask) != GenerationOf(handle)) return nullptr;
    return &voice;
}

Mixer::Sample* Mixer::SampleOf(Handle handle) {
    if (!initialised_ || KindOf(handle) != kSampleKind || (handle & 0xFFFu) == 0) return nullptr;
    const size_t index = IndexOf(handle);
    if (index >= kSamples) return nullptr;
    Sample& s = samples_[index];
    if (!s.sound || (s.generation & kGenerationMask) != GenerationOf(handle)) return nullptr;
    return &s;
}

Mixer::Voice* Mixer::TakeVoice(size_t& index) {
    Pump();
    for (size_t i = 0; i < kVoices; ++i) {
        Voice& voice = *voices_[i];
        if (voice.state.load(std::memory_order_acquire) != Vacant) continue;
        index = i;
        ++voice.generation;
        voice.ring.Reset();
        voice.pending.clear();
        voice.pendingPos = 0;
        voice.pendingSilence = 0;
        voice.producerDone.store(false);
        voice.sourceDone = false;
        voice.restartWhenReleased = false;
        voice.samplePos = 0;
        voice.convertPhase = 0;
        voice.history = {};
        voice.volume = 1.0f;
        voice.pan = 0.0f;
        voice.order = ++order_;
        voice.askedValues = ~uint64_t{0};
        voice.state.store(Idle, std::memory_order_release);
        return &voice;
    }
    return nullptr;
}

void Mixer::Release(Voice& voice) {
    uint8_t state = voice.state.load(std::memory_order_acquire);
    if (state == Idle || state == Ended || consumerless_) {
        voice.state.store(Released, std::memory_order_release);
    } else if (state == Playing) {
        // The consumer drops the ring's contents and hands the voice back.
        if (!voice.state.compare_exchange_strong(state, Releasing))
            voice.state.store(Released, std::memory_order_release);
    }
}

void Mixer::ApplyGains(Voice& voice) {
    float left = 1.0f, right = 1.0f;
    if (voice.speakers == kSpeakerFrontLeft) right = 0.0f;
    if (voice.speakers == kSpeakerFrontRight) left = 0.0f;
    const float pan = std::clamp(voice.pan, -1.0f, 1.0f);
    left *= std::min(1.0f, 1.0f - pan);
    right *= std::min(1.0f, 1.0f + pan);
    const float volume = std::clamp(voice.volume, 0.0f, 1.0f);
    voice.left.store(left * volume, std::memory_order_relaxed);
    voice.right.store(right * volume, std::memory_order_relaxed);
}

void Mixer::SetConversion(Voice& voice, uint32_t sourceRate) {
    // The position and the history carry over, so a new rate takes up
    // where the old one left off.
    voice.convertRate = sourceRate;
    voice.convertStep = ((uint64_t{sourceRate} << 32) + mixRate_ / 2) / mixRate_;
}

void Mixer::Convert(Voice& voice, const int16_t* data, size_t count) {
    if (count == 0 || voice.convertStep == 0) return;
    // What the ring has taken goes once it is at least what waits: a ring
    // that drains about as fast as it is fed would otherwise leave the
    // buffer growing, each growth a fresh stretch of memory to fault in.
    if (voice.pendingPos != 0 && voice.pendingPos >= voice.pending.size() - voice.pendingPos) {
        voice.pending.erase(voice.pending.begin(),
                            voice.pending.begin() + static_cast<std::ptrdiff_t>(voice.pendingPos));
        voice.pendingPos = 0;
    }
    const uint64_t step = voice.convertStep;
    uint64_t phase = voice.convertPhase;
    float before = voice.history[0], from = voice.history[1], to = voice.history[2];
    if (before == 0.0f && from == 0.0f && to == 0.0f && AllZero(data, count)) {
        // Silence stays silence: only the position moves on. Most of what
        // the boards' idle channels push is this.
        const uint64_t end = static_cast<uint64_t>(count) << 32;
        const uint64_t n = phase >= end ? 0 : (end - phase + step - 1) / step;
        voice.convertPhase = phase + n * step - end;
        voice.pendingSilence += static_cast<size_t>(n);
        return;
    }
    // Silence still waiting goes ahead of what this brings.
    voice.pending.resize(voice.pending.size() + voice.pendingSilence);
    voice.pendingSilence = 0;
    const size_t at = voice.pending.size();
    const auto most = static_cast<size_t>(static_cast<double>(count) * static_cast<double>(kOne) /
                                          static_cast<double>(step)) +
                      2;
    voice.pending.resize(at + most);
    int16_t* const first = voice.pending.data() + at;
    int16_t* out = first;
    if (curve_.size() < most) curve_.resize(most);
    // The curve's values wait as floats and go to 16 bits together, which
    // is vector code, where a run ends or the source does.
    size_t curved = 0;
    const auto settle = [&] {
        ToSamples(curve_.data(), out, curved);
        out += curved;
        curved = 0;
    };
    // A cubic Hermite curve through the two values either side of each gap:
    // flat to the ear up to well past the tones the boards make, and its
    // coefficients are worked out once a source value, not once an output.
    for (size_t i = 0; i < count; ++i) {
        const float after = data[i];
        if (before == from && from == to && to == after) {
            // Where all four values are one, the curve is that value to the
            // bit, and stays it while the values that follow are the same:
            // most of a square wave is such a run.
            const size_t end = RunEnd(data, i, count);
            const uint64_t span = static_cast<uint64_t>(end - i) << 32;
            const uint64_t n = phase >= span ? 0 : (span - phase + step - 1) / step;
            settle();
            out = std::fill_n(out, n, ToSample(from));
            phase = phase + n * step - span;
            i = end - 1;
            continue;
        }
        const float c1 = 0.5f * (to - before);
        const float c2 = before - 2.5f * from + 2.0f * to - 0.5f * after;
        const float c3 = 0.5f * (after - before) + 1.5f * (from - to);
        for (; phase < kOne; phase += step) {
            const float t = static_cast<float>(static_cast<int64_t>(phase)) * 0x1p-32f;
            curve_[curved++] = ((c3 * t + c2) * t + c1) * t + from;
        }
        phase -= kOne;
        before = from;
        from = to;
        to = after;
    }
    settle();
    voice.convertPhase = phase;
    voice.history = {before, from, to};
    voice.pending.resize(at + static_cast<size_t>(out - first));
}

// As Convert of `count` zeros: the curve plays out what it still holds from
// the last values, and the rest is counted, not written.
void Mixer::ConvertSilence(Voice& voice, size_t count) {
    static constexpr std::array<int16_t, 3> kZeros{};
    while (count != 0 && voice.history != std::array<float, 3>{}) {
        const size_t n = std::min(count, kZeros.size());
        Convert(voice, kZeros.data(), n);
        count -= n;
    }
    if (count == 0 || voice.convertStep == 0) return;
    const uint64_t end = static_cast<uint64_t>(count) << 32;
    const uint64_t phase = voice.convertPhase;
    const uint64_t step = voice.convertStep;
    const uint64_t n = phase >= end ? 0 : (end - phase + step - 1) / step;
    voice.convertPhase = phase + n * step - end;
    voice.pendingSilence += static_cast<size_t>(n);
}

size_t Mixer::PendingValues(const Voice& voice) const {
    return voice.pending.size() - voice.pendingPos + voice.pendingSilence;
}

void Mixer::ResetSource(Voice& voice) {
    voice.ring.Reset();
    voice.pending.clear();
    voice.pendingPos = 0;
    voice.pendingSilence = 0;
    voice.samplePos = 0;
    voice.sourceDone = false;
    voice.producerDone.store(false);
    voice.convertPhase = 0;
    voice.history = {};
}

void Mixer::Feed(Voice& voice) {
    if (voice.kind == Kind::SampleChannel && !voice.sourceDone &&
        PendingValues(voice) < voice.ring.Space()) {
        const Sample& s = samples_[voice.sample];
        if (!s.sound || s.generation != voice.sampleGeneration) {
            voice.sourceDone = true;
        } else {
            const std::vector<int16_t>& pcm = s.sound->pcm;
            while (!voice.sourceDone && PendingValues(voice) < voice.ring.Space()) {
                const size_t n = std::min(kFeedChunk, pcm.size() - voice.samplePos);
                voice.samplePos += n;
                voice.sourceDone = voice.samplePos >= pcm.size();
                Convert(voice, pcm.data() + voice.samplePos - n, n);
                // The curve lags two values: silence after the end plays them out.
                if (voice.sourceDone) Convert(voice, kSilence.data(), kSilence.size());
            }
        }
    }
    voice.pendingPos += voice.ring.Write(voice.pending.data() + voice.pendingPos,
                                         voice.pending.size() - voice.pendingPos);
    if (voice.pendingPos == voice.pending.size())
        voice.pendingSilence -= voice.ring.WriteSilence(voice.pendingSilence);
    if (PendingValues(voice) == 0) {
        voice.pending.clear();
        voice.pendingPos = 0;
        if (voice.kind == Kind::SampleChannel && voice.sourceDone)
            voice.producerDone.store(true, std::memory_order_release);
    }
}

void Mixer::Pump() {
    if (!initialised_) return;
    for (auto& pointer : voices_) {
        Voice& voice = *pointer;
        const uint8_t state = voice.state.load(std::memory_order_acquire);
        if (state == Released || state == Ended) {
            if (voice.restartWhenReleased && state == Released) {
                voice.restartWhenReleased = false;
                ResetSource(voice);
                voice.state.store(Playing, std::memory_order_release);
            } else {
                voice.state.store(Vacant, std::memory_order_release);
                continue;
            }
        }
        if (voice.state.load(std::memory_order_acquire) == Idle ||
            voice.state.load(std::memory_order_acquire) == Playing)
            Feed(voice);
    }
    if (consumerless_) {
        // Nothing plays the mix: what would have been heard is dropped at once.
        for (size_t guard = 0; guard < kRingValues / kRenderChunk + 1; ++guard) {
            bool any = false;
            for (auto& v : voices_)
                if (v->state.load() == Playing && v->ring.Size() != 0) any = true;
            if (!any) break;
            std::array<int16_t, kRenderChunk * 2> discard{};
            Render(discard.data(), kRenderChunk);
        }
        for (auto& v : voices_) {
            uint8_t state = v->state.load();
            if (state == Releasing) v->state.store(Vacant);
            if (state == Playing && v->kind == Kind::SampleChannel && v->producerDone.load() &&
                v->ring.Size() == 0)
                v->state.store(Vacant);
        }
    }
}

void Mixer::Render(int16_t* out, size_t frames) {
    while (frames != 0) {
        const size_t n = std::min(frames, kRenderChunk);
        // The first voice heard waits unmixed in solo_: heard alone at full
        // gain, its values are the mix as they are (a value times 1, plus
        // 0, rounds back to itself), which is the common case of a board
        // with one chip sounding. A second voice heard mixes it in first,
        // in voice order, as the sum always was.
        size_t heardVoices = 0;
        size_t soloGot = 0;
        float soloLeft = 0.0f, soloRight = 0.0f;
        const auto add = [this](const int16_t* values, size_t count, float left, float right) {
            for (size_t i = 0; i < count; ++i) {
                const float v = values[i];
                mix_[2 * i] += v * left;
                mix_[2 * i + 1] += v * right;
            }
        };
        for (auto& pointer : voices_) {
            Voice& voice = *pointer;
            uint8_t state = voice.state.load(std::memory_order_acquire);
            if (state == Releasing) {
                voice.ring.Flush();
                voice.state.compare_exchange_strong(state, Released);
                continue;
            }
            if (state != Playing) continue;
            // Silence adds nothing: most of what the idle chips and
            // channels queue is silence, and looking is cheaper than mixing;
            // silence the ring knows of is not even looked at.
            bool mayBeHeard = false;
            const size_t got = voice.ring.Read(scratch_.data(), n, mayBeHeard);
            const float left = voice.left.load(std::memory_order_relaxed);
            const float right = voice.right.load(std::memory_order_relaxed);
            int16_t heard = 0;
            if (mayBeHeard)
                for (size_t i = 0; i < got; ++i) heard |= scratch_[i];
            if (heard != 0) {
                if (heardVoices == 0) {
                    std::swap(scratch_, solo_);
                    soloGot = got;
                    soloLeft = left;
                    soloRight = right;
                } else {
                    if (heardVoices == 1) {
                        std::fill(mix_.begin(), mix_.begin() + static_cast<std::ptrdiff_t>(n * 2),
                                  0.0f);
                        add(solo_.data(), soloGot, soloLeft, soloRight);
                    }
                    add(scratch_.data(), got, left, right);
                }
                ++heardVoices;
            }
            if (got < n && voice.producerDone.load(std::memory_order_acquire) &&
                voice.ring.Size() == 0)
                voice.state.compare_exchange_strong(state, Ended);
        }
        if (heardVoices == 1 && soloLeft == 1.0f && soloRight == 1.0f) {
            for (size_t i = 0; i < soloGot; ++i) out[2 * i] = out[2 * i + 1] = solo_[i];
            std::fill(out + 2 * soloGot, out + 2 * n, int16_t{0});
        } else if (heardVoices != 0) {
            if (heardVoices == 1) {
                std::fill(mix_.begin(), mix_.begin() + static_cast<std::ptrdiff_t>(n * 2), 0.0f);
                add(solo_.data(), soloGot, soloLeft, soloRight);
            }
            ToSamples(mix_.data(), out, n * 2);
        } else {
            std::fill_n(out, n * 2, int16_t{0});
        }
        if (captureOn_.load(std::memory_order_acquire) && capture_) capture_->Write(out, n * 2);
        out += n * 2;
        frames -= n;
    }
}

void Mixer::DeviceCallback(void* self, uint8_t* stream, int length) {
    static_cast<Mixer*>(self)->Render(reinterpret_cast<int16_t*>(stream),
                                      static_cast<size_t>(length) / (2 * sizeof(int16_t)));
}

Handle Mixer::StreamCreate(uint32_t frequency, uint32_t channels, uint32_t flags) {
    if (!initialised_) return Fail(Error::NotInitialised), 0;
    if (channels != 1 || frequency == 0) return Fail(Error::Format), 0;
    size_t index = 0;
    Voice* voice = TakeVoice(index);
    if (!voice) return Fail(Error::NoChannel), 0;
    voice->kind = Kind::Stream;
    voice->speakers = flags & 0xFF000000u;
    voice->frequency = ClampRate(static_cast<float>(frequency));
    SetConversion(*voice, static_cast<uint32_t>(voice->frequency));
    ApplyGains(*voice);
    Ok();
    return VoiceHandle(index);
}

bool Mixer::StreamFree(Handle stream) {
    Voice* voice = VoiceOf(stream);
    if (!voice || voice->kind != Kind::Stream) return Fail(Error::BadHandle);
    Release(*voice);
    return Ok();
}

int64_t Mixer::StreamPutData(Handle stream, std::span<const int16_t> samples) {
    Voice* voice = VoiceOf(stream);
    if (!voice || voice->kind != Kind::Stream) return Fail(Error::BadHandle), -1;
    const auto limit = static_cast<size_t>(kMaxPendingSeconds * mixRate_);
    if (PendingValues(*voice) < limit) Convert(*voice, samples.data(), samples.size());
    Feed(*voice);
    Ok();
    return ChannelGetData(stream);
}

int64_t Mixer::StreamPutSilence(Handle stream, size_t count) {
    Voice* voice = VoiceOf(stream);
    if (!voice || voice->kind != Kind::Stream) return Fail(Error::BadHandle), -1;
    const auto limit = static_cast<size_t>(kMaxPendingSeconds * mixRate_);
    if (PendingValues(*voice) < limit) ConvertSilence(*voice, count);
    Feed(*voice);
    Ok();
    return ChannelGetData(stream);
}

int64_t Mixer::ChannelGetData(Handle channel) const {
    const Voice* voice = VoiceOf(channel);
    if (!voice) return -1;
    const uint64_t values = voice->ring.Size() + PendingValues(*voice);
    // The boards ask far more often than the queue moves: the last answer
    // is kept, and the division is worked out again only when it does.
    if (values != voice->askedValues || voice->convertRate != voice->askedRate) {
        voice->askedValues = values;
        voice->askedRate = voice->convertRate;
        voice->askedBytes =
            static_cast<int64_t>((values * voice->convertRate + mixRate_ / 2) / mixRate_) * 2;
    }
    return voice->askedBytes;
}

bool Mixer::ChannelPlay(Handle channel, bool restart) {
    Voice* voice = VoiceOf(channel);
    if (!voice) return Fail(Error::BadHandle);
    uint8_t state = voice->state.load(std::memory_order_acquire);
    if (state == Ended) {
        // A sample channel that ended plays again from the start.
        ResetSource(*voice);
        voice->state.store(Idle, std::memory_order_release);
        state = Idle;
    }
    if (state == Playing && restart && voice->kind == Kind::SampleChannel) {
        voice->restartWhenReleased = true;
        Release(*voice);
        Pump();
        return Ok();
    }
    if (state == Idle) {
        if (restart && voice->kind == Kind::SampleChannel) ResetSource(*voice);
        Feed(*voice);
        voice->state.compare_exchange_strong(state, Playing);
    }
    return Ok();
}

bool Mixer::ChannelStop(Handle channel) {
    Voice* voice = VoiceOf(channel);
    if (!voice) return Fail(Error::BadHandle);
    uint8_t state = Playing;
    voice->state.compare_exchange_strong(state, Idle);
    return Ok();
}

bool Mixer::ChannelIsActive(Handle channel) const {
    const Voice* voice = VoiceOf(channel);
    return voice && voice->state.load(std::memory_order_acquire) == Playing;
}

bool Mixer::ChannelSetAttribute(Handle channel, Attribute attribute, float value) {
    Voice* voice = VoiceOf(channel);
    if (!voice) return Fail(Error::BadHandle);
    if (std::isnan(value)) return Fail(Error::IllegalParameter);
    // The chips set their channels' volume and rate at every sample start,
    // mostly to what they already are: that changes nothing.
    if (attribute == Attribute::Volume && std::bit_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f)) ==
                                              std::bit_cast<uint32_t>(voice->volume))
        return Ok();
    if (attribute == Attribute::Frequency && ClampRate(value) == voice->frequency &&
        voice->convertRate == static_cast<uint32_t>(std::lround(voice->frequency)))
        return Ok();
    switch (attribute) {
        case Attribute::Volume: voice->volume = std::clamp(value, 0.0f, 1.0f); break;
        case Attribute::Pan: voice->pan = std::clamp(value, -1.0f, 1.0f); break;
        case Attribute::Frequency:
            voice->frequency = ClampRate(value);
            SetConversion(*voice, static_cast<uint32_t>(std::lround(voice->frequency)));
            break;
        default: return Fail(Error::IllegalParameter);
    }
    ApplyGains(*voice);
    return Ok();
}

std::optional<float> Mixer::ChannelGetAttribute(Handle channel, Attribute attribute) const {
    const Voice* voice = VoiceOf(channel);
    if (!voice) return std::nullopt;
    switch (attribute) {
        case Attribute::Volume: return voice->volume;
        case Attribute::Pan: return voice->pan;
        case Attribute::Frequency: return voice->frequency;
    }
    return std::nullopt;
}

Handle Mixer::SampleLoad(std::span<const uint8_t> image, uint32_t max, uint32_t flags) {
    if (!initialised_) return Fail(Error::NotInitialised), 0;
    if (max == 0 || max > 65535) return Fail(Error::IllegalParameter), 0;
    std::optional<DecodedSound> sound = DecodeSoundFile(image);
    if (!sound) return Fail(Error::FileForm), 0;
    return SampleCreate(std::make_shared<const DecodedSound>(std::move(*sound)), max, flags);
}

Handle Mixer::SampleCreate(std::shared_ptr<const DecodedSound> sound, uint32_t max,
                           uint32_t flags) {
    if (!initialised_) return Fail(Error::NotInitialised), 0;
    if (max == 0 || max > 65535) return Fail(Error::IllegalParameter), 0;
    if (!sound || sound->pcm.empty() || sound->rate == 0) return Fail(Error::Format), 0;
    for (size_t i = 0; i < kSamples; ++i) {
        Sample& s = samples_[i];
        if (s.sound) continue;
        ++s.generation;
        s.sound = std::move(sound);
        s.max = max;
        s.flags = flags;
        Ok();
        return MakeHandle(kSampleKind, s.generation, i);
    }
    return Fail(Error::Memory), 0;
}

Handle Mixer::SampleLoadFile(const std::filesystem::path& file, uint32_t max, uint32_t flags) {
    if (!initialised_) return Fail(Error::NotInitialised), 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(Error::FileOpen), 0;
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return SampleLoad(image, max, flags);
}

bool Mixer::SampleFree(Handle sample) {
    Sample* s = SampleOf(sample);
    if (!s) return Fail(Error::BadHandle);
    const auto index = static_cast<size_t>(s - samples_.data());
    for (auto& voice : voices_) {
        const uint8_t state = voice->state.load();
        if (voice->kind == Kind::SampleChannel && voice->sample == index &&
            voice->sampleGeneration == s->generation && (state == Idle || state == Playing))
            Release(*voice);
    }
    s->sound.reset();
    Pump();
    return Ok();
}

size_t Mixer::SampleChannels(Handle sample) const {
    if (KindOf(sample) != kSampleKind || (sample & 0xFFFu) == 0) return 0;
    const size_t index = IndexOf(sample);
    if (index >= kSamples) return 0;
    size_t count = 0;
    for (const auto& voice : voices_) {
        const uint8_t state = voice->state.load();
        if (voice->kind == Kind::SampleChannel && voice->sample == index &&
            (voice->sampleGeneration & kGenerationMask) == GenerationOf(sample) &&
            (state == Idle || state == Playing))
            ++count;
    }
    return count;
}

size_t Mixer::VoicesInUse() const {
    size_t count = 0;
    for (const auto& voice : voices_)
        if (voice->state.load() != Vacant) ++count;
    return count;
}

Handle Mixer::SampleGetChannel(Handle sample, bool onlyNew) {
    Sample* s = SampleOf(sample);
    if (!s) return Fail(Error::BadHandle), 0;
    Pump();
    const auto index = static_cast<size_t>(s - samples_.data());
    Voice* oldest = nullptr;
    size_t live = 0;
    for (auto& voice : voices_) {
        const uint8_t state = voice->state.load();
        if (voice->kind != Kind::SampleChannel || voice->sample != index ||
            voice->sampleGeneration != s->generation || (state != Idle && state != Playing))
            continue;
        // A channel taken and never started is handed out again.
        if (!onlyNew && state == Idle) {
            Ok();
            return VoiceHandle(static_cast<size_t>(&voice - voices_.data()));
        }
        ++live;
        if (!oldest || voice->order < oldest->order) oldest = voice.get();
    }
    if (live >= s->max) {
        if (!(s->flags & kSampleOverrideOldest) || !oldest) return Fail(Error::NoChannel), 0;
        Release(*oldest);
    }
    size_t slot = 0;
    Voice* voice = TakeVoice(slot);
    if (!voice) return Fail(Error::NoChannel), 0;
    voice->kind = Kind::SampleChannel;
    voice->sample = index;
    voice->sampleGeneration = s->generation;
    voice->speakers = 0;
    voice->frequency = static_cast<float>(s->sound->rate);
    SetConversion(*voice, s->sound->rate);
    ApplyGains(*voice);
    Ok();
    return VoiceHandle(slot);
}

void Mixer::StartCapture(double seconds) {
    size_t capacity = 1;
    const auto wanted = static_cast<size_t>(std::max(seconds, 0.1) * mixRate_ * 2);
    while (capacity < wanted) capacity <<= 1;
    // Made once, before the device's thread can see it.
    if (!capture_) capture_ = std::make_unique<SampleRing>(capacity);
    captureOn_.store(true, std::memory_order_release);
}

void Mixer::DrainCapture(std::vector<int16_t>& into) {
    if (!capture_) return;
    const size_t n = capture_->Size();
    const size_t at = into.size();
    into.resize(at + n);
    into.resize(at + capture_->Read(into.data() + at, n));
}

}  // namespace orvex::platform::audio
