/*
 * Creates and starts the audio streams, loads the extra sounds and plays one on request.
 * InitBassSound reads the detected sound system when it is called, rebuilds the channel streams to
 * suit it, starts them along with the PSG and synth streams, then loads the extra sounds and
 * applies the machine volume. Decoded files stay in a map keyed by file name, so entries naming
 * the same file, and later calls of InitBassSound, share one decode. Play takes a channel from the
 * entry's handle, and in first-play mode loads the entry itself. Handle 0 stands for no stream or
 * sample.
 */
#include "sound/sound_output.h"

#include <fstream>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/common/paths.h"
#include "core/common/status_log.h"

namespace orvex::sound {

namespace audio = platform::audio;

// Numbered ranges restart at 1: entry 11 gives 1pd1.mp3, 23 gives 1pd13.mp3, 44 gives 0-1.mp3 and
// the last entry, 137, gives 0-94.mp3. Entries 24 to 43 share just three names. An entry outside
// the table gives an empty name.
std::string ExtraSampleFile(int32_t entry) {
    if (entry >= 0 && entry <= 10) return "Rej" + std::to_string(entry + 1) + ".mp3";
    if (entry >= 11 && entry <= 23) return "1pd" + std::to_string(entry - 10) + ".mp3";
    if (entry >= 24 && entry <= 28) return "Coin Out 0.mp3";
    if (entry >= 29 && entry <= 33) return "Coin Out 1.mp3";
    if (entry >= 34 && entry <= 43) return "click1.mp3";
    if (entry >= 44 && entry < kExtraSamples) return "0-" + std::to_string(entry - 43) + ".mp3";
    return {};
}

audio::Handle SoundOutput::CreateStream(uint32_t rate, uint32_t speakers) {
    return audio_.StreamCreate(rate, 1, speakers);
}

// Most of the extra sample names are absent from a folder, and finding a
// name without regard to case lists the folder each time: the folder is
// listed once instead. A name listed as it stands is the file; a name whose
// rough form no entry shares names none; only the rest are looked for
// without regard to case.
struct SoundOutput::FolderNames {
    explicit FolderNames(std::filesystem::path path) : folder(std::move(path)) {
        std::error_code ec;
        // An error, whether on opening the folder or part way through, ends the loop with ec set.
        // The list then counts as unread and Find ignores whatever was gathered.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::string name = it->path().filename().string();
            // The rough form is taken first, because the next line moves the name away.
            rough.insert(Rough(name));
            names.insert(std::move(name));
        }
        listed = !ec;
    }
    // Names that are equal without regard to case have the same rough form:
    // ASCII letters in lower case and every byte past ASCII alike (folding
    // case keeps a name's length and changes only letters).
    static std::string Rough(std::string name) {
        for (char& c : name) {
            const auto byte = static_cast<unsigned char>(c);
            // "Coin Out 0.MP3" and "coin out 0.mp3" both become "coin out 0.mp3". Two different
            // names that come out alike merely cost a slower lookup, but two case variants that
            // came out different would make Find miss a file.
            if (byte >= 'A' && byte <= 'Z') c = static_cast<char>(byte + 32);
            if (byte >= 0x80) c = static_cast<char>(0x80);
        }
        return name;
    }
    // The file `name` stands for; nothing when the folder has no such entry.
    std::optional<std::filesystem::path> Find(const std::string& name) const {
        // Both shortcuts rely on a complete listing; without one, the name goes straight to the
        // lookup below.
        if (listed && names.contains(name)) return folder / name;
        if (listed && !rough.contains(Rough(name))) return std::nullopt;
        // The pack stores some names in another letter case.
        return core::ResolveBareName(folder, name);
    }
    std::filesystem::path folder;
    bool listed = false;
    std::unordered_set<std::string> names;
    std::unordered_set<std::string> rough;
};

// Returns a new handle for the entry, or 0 when its file is missing, too large or undecodable. The
// file work runs only for a name not yet in decoded_, and a failure is stored there as a null
// sound, so it is not tried again.
audio::Handle SoundOutput::LoadExtra(int32_t entry, const FolderNames& folder) {
    const std::string name = ExtraSampleFile(entry);
    auto found = decoded_.find(name);
    if (found == decoded_.end()) {
        std::shared_ptr<const audio::DecodedSound> sound;
        try {
            const std::optional<std::filesystem::path> path = folder.Find(name);
            std::error_code ec;
            const uintmax_t size = path ? std::filesystem::file_size(*path, ec) : 0;
            // The error is checked before the size is used, since file_size gives the largest
            // possible value when it fails.
            const bool file = path && !ec;
            if (file && size > kMaxExtraSampleFileSize) {
                errors_.LogError("LoadExtra", core::ErrorNumber::Overflow,
                                 path->string() + " is too large to be a sound (" +
                                     std::to_string(size) + " bytes, at most " +
                                     std::to_string(kMaxExtraSampleFileSize) + ")");
            } else if (file) {
                std::vector<uint8_t> image(static_cast<size_t>(size));
                std::ifstream in(*path, std::ios::binary);
                in.read(reinterpret_cast<char*>(image.data()),
                        static_cast<std::streamsize>(image.size()));
                // The file may have shrunk since it was measured, so the decoder gets only the
                // bytes actually read.
                image.resize(static_cast<size_t>(in.gcount()));
                if (std::optional<audio::DecodedSound> d = audio::DecodeSoundFile(image))
                    sound = std::make_shared<const audio::DecodedSound>(std::move(*d));
            }
        } catch (const std::exception&) {
        }
        // A missing or undecodable file stays missing until the next start.
        found = decoded_.emplace(name, std::move(sound)).first;
    }
    if (!found->second) return 0;
    // Entries that share a file still get a handle each, over the same decoded data.
    return audio_.SampleCreate(found->second, kExtraSampleMax, audio::kSampleOverrideOldest);
}

void SoundOutput::InitBassSound() {
    // Runs one step and logs what it throws, so that a failure in one group of streams or samples
    // does not stop the steps after it.
    auto step = [this](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            errors_.LogError("InitBassSound", core::ErrorNumber::InvalidCall, e.what());
        }
    };
    InlineSound& in = channels_.Inline;
    step([&] {
        for (int32_t c = 0; c < kSampleChannels; ++c) {
            const auto i = static_cast<size_t>(c);
            if (in.StreamL[i] != 0) audio_.StreamFree(in.StreamL[i]);
            if (in.StreamR[i] != 0) audio_.StreamFree(in.StreamR[i]);
            // The handles must be zeroed, because create below fills only those that are 0.
            in.StreamL[i] = in.StreamR[i] = 0;
        }
    });
    const int32_t type = soundSystemType_;
    auto create = [&](int32_t c) {
        const auto i = static_cast<size_t>(c);
        if (in.StreamL[i] == 0) in.StreamL[i] = CreateStream(24000, audio::kSpeakerFrontLeft);
        if (in.StreamR[i] == 0) in.StreamR[i] = CreateStream(24000, audio::kSpeakerFrontRight);
    };
    step([&] {
        // Type 1 gets channels 0 and 1, type 4 gets them all, any other type but 0 gets channel 0
        // alone, and type 0 gets none.
        if (type != 0) create(0);
        if (type == 1 || type == 4) create(1);
        if (type == 4)
            for (int32_t c = 2; c < kSampleChannels; ++c) create(c);
    });
    step([&] {
        // Unlike the channel streams, these two do not depend on the sound system, so a repeated
        // call keeps the existing handles and just starts them again.
        if (PSGStream == 0) PSGStream = CreateStream(kPSGOutputRate, audio::kSpeakerFront);
        if (PSGStream != 0) {
            audio_.ChannelPlay(PSGStream, true);
            // The same figure as kPSGOutputRate, and below as kSynthRate; a change to either
            // constant has to be made here too.
            audio_.ChannelSetAttribute(PSGStream, audio::Attribute::Frequency, 64000.0f);
        }
        if (SynthStream == 0) SynthStream = CreateStream(kSynthRate, audio::kSpeakerFront);
        if (SynthStream != 0) {
            audio_.ChannelPlay(SynthStream, true);
            audio_.ChannelSetAttribute(SynthStream, audio::Attribute::Frequency, 64000.0f);
        }
    });
    step([&] {
        for (int32_t c = 0; c < kSampleChannels; ++c) {
            const auto i = static_cast<size_t>(c);
            if (in.StreamL[i] != 0) audio_.ChannelPlay(in.StreamL[i], true);
            if (in.StreamR[i] != 0) audio_.ChannelPlay(in.StreamR[i], true);
        }
    });
    step([&] {
        for (audio::Handle& sample : ExtraSamples) {
            if (sample != 0) audio_.SampleFree(sample);
            sample = 0;
        }
        // The flags are reset with the handles but decoded_ is kept, so a repeated call makes new
        // handles without decoding the files again.
        extraLoaded_.fill(false);
        // This leaves only the current step; the volume is still applied afterwards.
        if (DecodeExtrasOnFirstPlay) return;
        const FolderNames folder(soundsFolder_);
        for (int32_t entry = 0; entry < kExtraSamples; ++entry) {
            ExtraSamples[static_cast<size_t>(entry)] = LoadExtra(entry, folder);
            extraLoaded_[static_cast<size_t>(entry)] = true;
        }
    });
    // The streams start at the user's volume, not the library's full one.
    step([&] { ApplyMachineVolume(); });
}

// Reads the setting afresh on each call, so call it again after the machine volume changes. Extra
// sounds are not touched, as they get their volume with each play.
void SoundOutput::ApplyMachineVolume() {
    const InlineSound& in = channels_.Inline;
    for (int32_t c = 0; c < kSampleChannels; ++c) {
        const auto i = static_cast<size_t>(c);
        audio_.ChannelSetAttribute(in.StreamL[i], audio::Attribute::Volume, settings_.MachineVol);
        audio_.ChannelSetAttribute(in.StreamR[i], audio::Attribute::Volume, settings_.MachineVol);
    }
    audio_.ChannelSetAttribute(PSGStream, audio::Attribute::Volume, settings_.MachineVol);
    audio_.ChannelSetAttribute(SynthStream, audio::Attribute::Volume, settings_.MachineVol);
}

void SoundOutput::Play(int32_t sample, float volume, int32_t frequencyHz, float pan) {
    if (sample < 0 || sample >= kExtraSamples) return;
    // The entry is marked as loaded even when LoadExtra returns 0, so a missing sound costs one
    // folder listing and not one for each play.
    if (const auto i = static_cast<size_t>(sample); DecodeExtrasOnFirstPlay && !extraLoaded_[i]) {
        ExtraSamples[i] = LoadExtra(sample, FolderNames(soundsFolder_));
        extraLoaded_[i] = true;
    }
    const audio::Handle channel =
        audio_.SampleGetChannel(ExtraSamples[static_cast<size_t>(sample)], false);
    // With no channel to play on, the request is dropped and ExtraChannel keeps the previous one.
    if (channel == 0) return;
    ExtraChannel = channel;
    // A frequency of 0, as PlayExtraSample passes, leaves the sound at its own rate.
    if (frequencyHz > 0)
        audio_.ChannelSetAttribute(channel, audio::Attribute::Frequency,
                                   static_cast<float>(frequencyHz));
    // Volume and pan are set before the channel starts, so the sound does not begin with other
    // values.
    audio_.ChannelSetAttribute(channel, audio::Attribute::Volume, volume);
    audio_.ChannelSetAttribute(channel, audio::Attribute::Pan, pan);
    audio_.ChannelPlay(channel, false);
}

void SoundOutput::PlayExtraSample(int32_t sample, float volume, float pan) {
    Play(sample, volume, 0, pan);
}

void SoundOutput::PlayExtraSampleAt(int32_t sample, float volume, int32_t frequencyHz,
                                    float pan) {
    Play(sample, volume, frequencyHz, pan);
}

}  // namespace orvex::sound
