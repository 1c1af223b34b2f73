/*
 * Plays music and effects through SDL_mixer, opening the device lazily in ensureOpen and keeping a
 * Closed/Open/Failed state that every call checks first. Effects are loaded once per path into
 * _chunks, resampled per rounded pitch into _pitched, and started on the first idle mixer channel.
 * The returned id packs the channel with a per-channel generation kept in _slots, so stale ids are
 * ignored. One music track at a time is held in _music, with its path in _musicPath. Volumes are
 * stored even while closed and pushed to the mixer when it opens.
 */
#include "engine/audio/linux/SdlAudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/base/Log.h"

namespace dkaudio {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkFrames = 1024;
// With 32 channels this is (4294967295 - 32) / 32 = 134217726, the largest generation whose id
// 134217726 x 32 + 31 + 1 = 4294967264 still fits in 32 bits.
constexpr uint32_t kMaxGeneration = (UINT32_MAX - SdlAudioPlayer::kChannelCount) / SdlAudioPlayer::kChannelCount;

float unitOr(float value, float fallback) {
    if (std::isnan(value)) {
        return fallback;
    }
    return std::clamp(value, 0.0f, 1.0f);
}

// MIX_MAX_VOLUME is 128, so 0.5 maps to 64 and 1 to 128.
int toMixVolume(float unit) { return static_cast<int>(std::lround(unit * MIX_MAX_VOLUME)); }

int pitchToHundredths(float pitch) {
    if (!(pitch > 0.0f)) {  // NaN, zero or negative: play at the recorded speed
        return 100;
    }
    // Examples: 1.234 becomes 123, 10 is held to 400 and 0.1 to 25, so stored hundredths always
    // lie in 25..400.
    pitch = std::clamp(pitch, SdlAudioPlayer::kMinPitch, SdlAudioPlayer::kMaxPitch);
    return static_cast<int>(std::lround(pitch * 100.0f));
}

}  // namespace

SdlAudioPlayer::SdlAudioPlayer() : _slots(kChannelCount) {}

SdlAudioPlayer::~SdlAudioPlayer() { close(); }

bool SdlAudioPlayer::ensureOpen() {
    // Failed is final: a device that could not be opened is never tried again. An open device
    // returns at once.
    if (_state != State::Closed) {
        return _state == State::Open;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        dk::log("audio: cannot start audio (%s); running silent", SDL_GetError());
        _state = State::Failed;
        return false;
    }
    // Samples stay 16-bit so that the resampler has one format to handle; rate and channel count
    // follow the device.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, kChunkFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        dk::log("audio: cannot open the audio device (%s); running silent", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _state = State::Failed;
        return false;
    }
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    // Only the channel count is kept. The device may have changed it, and the resampler needs it
    // to split interleaved samples into frames.
    Mix_QuerySpec(&frequency, &format, &channels);
    _channelsPerFrame = channels > 0 ? channels : 2;
    // Exactly kChannelCount channels, so mixer channel numbers are valid indexes into _slots.
    Mix_AllocateChannels(kChannelCount);
    _state = State::Open;

    // Effects are decoded as chunks and music as a stream: both decoders must know MP3.
    bool mp3 = (Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) != 0 && Mix_HasMusicDecoder("MP3") == SDL_TRUE &&
        Mix_HasChunkDecoder("MP3") == SDL_TRUE;
    // A missing MP3 decoder is only logged; the device stays open for other formats.
    if (!mp3) {
        dk::log("audio: no MP3 decoder (%s); MP3 sounds and music will not play", Mix_GetError());
    }
    // Applies a music volume that was set while the device was still closed.
    Mix_VolumeMusic(toMixVolume(_musicVolume));
    return true;
}

void SdlAudioPlayer::close() {
    if (_state != State::Open) {
        return;
    }
    // Channels and music halt before their chunks are freed. The pitched chunks go before clear
    // drops the sample buffers they point into.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [key, sound] : _pitched) {
        Mix_FreeChunk(sound.chunk);
    }
    _pitched.clear();
    for (auto& [path, chunk] : _chunks) {
        Mix_FreeChunk(chunk);
    }
    _chunks.clear();
    if (_music != nullptr) {
        Mix_FreeMusic(_music);
        _music = nullptr;
    }
    _musicPath.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The state returns to Closed rather than Failed, so a later call opens the device again.
    _state = State::Closed;
}

// ---- music ----

void SdlAudioPlayer::preloadMusic(const std::string& fullPath) {
    // Preloading the track that is already loaded does nothing.
    if (fullPath.empty() || !ensureOpen() || fullPath == _musicPath) {
        return;
    }
    // There is one track slot; preloading never cuts off music that is heard now. The track is
    // then loaded when it is played.
    if (Mix_PlayingMusic() != 0) {
        return;
    }
    if (_music != nullptr) {
        Mix_FreeMusic(_music);
        _music = nullptr;
        _musicPath.clear();
    }
    // If loading fails, _music stays null and _musicPath empty, so the next playMusic loads the
    // file again.
    _music = Mix_LoadMUS(fullPath.c_str());
    if (_music == nullptr) {
        dk::log("audio: cannot load music %s (%s)", fullPath.c_str(), Mix_GetError());
        return;
    }
    _musicPath = fullPath;
}

void SdlAudioPlayer::playMusic(const std::string& fullPath, bool loop) {
    if (fullPath.empty() || !ensureOpen()) {
        return;
    }
    // A track already loaded from the same path is replayed without reloading. Any other track is
    // halted before it is freed.
    if (_music == nullptr || fullPath != _musicPath) {
        Mix_HaltMusic();
        if (_music != nullptr) {
            Mix_FreeMusic(_music);
            _music = nullptr;
            _musicPath.clear();
        }
        _music = Mix_LoadMUS(fullPath.c_str());
        if (_music == nullptr) {
            dk::log("audio: cannot load music %s (%s)", fullPath.c_str(), Mix_GetError());
            return;
        }
        _musicPath = fullPath;
    }
    Mix_VolumeMusic(toMixVolume(_musicVolume));
    // SDL_mixer's loop count: -1 repeats forever, 1 plays once.
    if (Mix_PlayMusic(_music, loop ? -1 : 1) != 0) {
        dk::log("audio: cannot play music %s (%s)", fullPath.c_str(), Mix_GetError());
    }
}

void SdlAudioPlayer::stopMusic() {
    if (isOpen()) {
        Mix_HaltMusic();
    }
}

void SdlAudioPlayer::pauseMusic() {
    if (isOpen()) {
        Mix_PauseMusic();
    }
}

void SdlAudioPlayer::resumeMusic() {
    if (isOpen()) {
        Mix_ResumeMusic();
    }
}

void SdlAudioPlayer::rewindMusic() {
    if (isOpen() && Mix_PlayingMusic() != 0) {
        Mix_RewindMusic();
    }
}

// This is also true when the track is paused or stopped, as long as it stays loaded.
bool SdlAudioPlayer::willPlayMusic() { return isOpen() && _music != nullptr; }

bool SdlAudioPlayer::isMusicPlaying() { return isOpen() && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0; }

float SdlAudioPlayer::getMusicVolume() { return _musicVolume; }

void SdlAudioPlayer::setMusicVolume(float volume) {
    _musicVolume = unitOr(volume, 1.0f);
    if (isOpen()) {
        Mix_VolumeMusic(toMixVolume(_musicVolume));
    }
}

// ---- effects ----

float SdlAudioPlayer::getEffectsVolume() { return _effectsVolume; }

void SdlAudioPlayer::setEffectsVolume(float volume) {
    _effectsVolume = unitOr(volume, 1.0f);
    if (isOpen()) {
        // Each channel's volume is the product of its slot gain and this master volume, so all
        // channels are recomputed. For example, gain 0.5 with effects volume 0.5 gives round(0.25
        // x 128) = 32.
        for (int channel = 0; channel < kChannelCount; ++channel) {
            applyChannelVolume(channel);
        }
    }
}

void SdlAudioPlayer::applyChannelVolume(int channel) {
    Mix_Volume(channel, toMixVolume(_slots[channel].gain * _effectsVolume));
}

Mix_Chunk* SdlAudioPlayer::baseChunk(const std::string& fullPath) {
    auto found = _chunks.find(fullPath);
    if (found != _chunks.end()) {
        return found->second;
    }
    // A path that failed once returns null at once, without another load or log, until
    // unloadEffect removes it from the set.
    if (_unreadable.count(fullPath) != 0) {
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (chunk == nullptr) {
        dk::log("audio: cannot load effect %s (%s)", fullPath.c_str(), Mix_GetError());
        _unreadable.insert(fullPath);
        return nullptr;
    }
    _chunks.emplace(fullPath, chunk);
    return chunk;
}

Mix_Chunk* SdlAudioPlayer::chunkAtPitch(const std::string& fullPath, int pitchHundredths) {
    Mix_Chunk* base = baseChunk(fullPath);
    if (base == nullptr || pitchHundredths == 100) {
        return base;
    }
    // The cache is keyed by path and rounded pitch, so pitches 1.231 and 1.234 share one resampled
    // copy.
    auto key = std::make_pair(fullPath, pitchHundredths);
    auto found = _pitched.find(key);
    if (found != _pitched.end()) {
        return found->second.chunk;
    }

    // Linear interpolation between neighbouring frames: pitch p plays the sound p times as fast,
    // so it lasts 1/p as long.
    const int ch = _channelsPerFrame;
    const auto* in = reinterpret_cast<const int16_t*>(base->abuf);
    // Mix_LoadWAV converts chunks to the opened device's format, so the buffer holds interleaved
    // 16-bit samples with _channelsPerFrame channels per frame.
    const size_t inFrames = base->alen / (sizeof(int16_t) * ch);
    const double step = pitchHundredths / 100.0;
    // Example: 1000 frames at pitch 150 give step 1.5 and 666 output frames. Output frame 1 reads
    // position 1.5, so i0 = 1, i1 = 2 and t = 0.5, the mean of input frames 1 and 2.
    const auto outFrames = static_cast<size_t>(static_cast<double>(inFrames) / step);
    // A very short sound can shrink to nothing: 3 frames at pitch 400 give 0.75, which truncates
    // to 0 output frames, and playEffect then returns 0.
    if (inFrames == 0 || outFrames == 0) {
        return nullptr;
    }
    PitchedSound sound;
    sound.samples.resize(outFrames * ch);
    for (size_t i = 0; i < outFrames; ++i) {
        double position = static_cast<double>(i) * step;
        size_t i0 = std::min(static_cast<size_t>(position), inFrames - 1);
        // On the last input frame i1 equals i0, so no read goes past the buffer.
        size_t i1 = std::min(i0 + 1, inFrames - 1);
        double t = position - static_cast<double>(i0);
        for (int c = 0; c < ch; ++c) {
            double v = in[i0 * ch + c] * (1.0 - t) + in[i1 * ch + c] * t;
            sound.samples[i * ch + c] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
        }
    }
    // Mix_QuickLoad_RAW does not copy, so the chunk points into sound.samples. Moving the vector
    // into the map hands over the same buffer, and map nodes never move, so the pointer stays
    // valid until the entry is erased.
    sound.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(sound.samples.data()),
                                    static_cast<Uint32>(sound.samples.size() * sizeof(int16_t)));
    if (sound.chunk == nullptr) {
        dk::log("audio: cannot resample %s (%s)", fullPath.c_str(), Mix_GetError());
        // Nothing is cached on failure, so the next play at this pitch tries again.
        return nullptr;
    }
    Mix_Chunk* chunk = sound.chunk;
    _pitched.emplace(std::move(key), std::move(sound));
    return chunk;
}

int SdlAudioPlayer::freeChannel() const {
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (Mix_Playing(channel) == 0) {
            return channel;
        }
    }
    return -1;
}

int SdlAudioPlayer::channelOf(uint32_t id) const {
    if (id == 0 || _state != State::Open) {
        return -1;
    }
    // Example: id 164 gives value 163, channel 3 and generation 5. It matches only while slot 3 is
    // still at generation 5.
    const uint32_t value = id - 1;
    const int channel = static_cast<int>(value % kChannelCount);
    const uint32_t generation = value / kChannelCount;
    return _slots[channel].generation == generation ? channel : -1;
}

uint32_t SdlAudioPlayer::playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) {
    if (fullPath.empty() || !ensureOpen()) {
        return 0;
    }
    Mix_Chunk* chunk = chunkAtPitch(fullPath, pitchToHundredths(pitch));
    if (chunk == nullptr) {
        return 0;
    }
    const int channel = freeChannel();
    if (channel < 0) {
        return 0;  // every channel busy: the sound is dropped
    }

    // Volume and panning are set before the sound starts, so no sample goes out without them.
    Slot& slot = _slots[channel];
    slot.gain = unitOr(gain, 1.0f);  // the channel volume cannot amplify: gains above 1 play at full volume
    applyChannelVolume(channel);
    const float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    // Example: pan 0.5 gives left round(127.5) = 128 and right 255. Pan -1 gives left 255 and
    // right 0, and pan 0 leaves both at 255.
    const auto left = static_cast<Uint8>(std::lround(255.0f * (p > 0.0f ? 1.0f - p : 1.0f)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * (p < 0.0f ? 1.0f + p : 1.0f)));
    Mix_SetPanning(channel, left, right);

    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        dk::log("audio: cannot play effect %s (%s)", fullPath.c_str(), Mix_GetError());
        // The generation is not advanced on failure, so an older id for this channel keeps
        // matching.
        return 0;
    }
    // Wrapping to 1 rather than 0 keeps generation 0 unused, so ids 1 to 32 are never issued. The
    // first sound on channel 3 gets 1 x 32 + 3 + 1 = 36.
    slot.generation = slot.generation >= kMaxGeneration ? 1 : slot.generation + 1;
    return slot.generation * kChannelCount + static_cast<uint32_t>(channel) + 1;
}

void SdlAudioPlayer::pauseEffect(uint32_t id) {
    // A zero or stale id, or a device that is not open, does nothing.
    if (int channel = channelOf(id); channel >= 0) {
        Mix_Pause(channel);
    }
}

void SdlAudioPlayer::pauseAllEffects() {
    if (isOpen()) {
        Mix_Pause(-1);
    }
}

void SdlAudioPlayer::resumeEffect(uint32_t id) {
    if (int channel = channelOf(id); channel >= 0) {
        Mix_Resume(channel);
    }
}

void SdlAudioPlayer::resumeAllEffects() {
    if (isOpen()) {
        Mix_Resume(-1);
    }
}

void SdlAudioPlayer::stopEffect(uint32_t id) {
    if (int channel = channelOf(id); channel >= 0) {
        Mix_HaltChannel(channel);
    }
}

void SdlAudioPlayer::stopAllEffects() {
    if (isOpen()) {
        Mix_HaltChannel(-1);
    }
}

void SdlAudioPlayer::preloadEffect(const std::string& fullPath) {
    if (!fullPath.empty() && ensureOpen()) {
        baseChunk(fullPath);
    }
}

void SdlAudioPlayer::unloadEffect(const std::string& fullPath) {
    // Cleared even while the device is closed, so a file that failed before is tried again on its
    // next load.
    _unreadable.erase(fullPath);
    if (!isOpen()) {
        return;
    }
    // Freeing a chunk halts the channels that play it.
    for (auto it = _pitched.lower_bound({fullPath, 0}); it != _pitched.end() && it->first.first == fullPath;) {
        Mix_FreeChunk(it->second.chunk);
        it = _pitched.erase(it);
    }
    if (auto found = _chunks.find(fullPath); found != _chunks.end()) {
        Mix_FreeChunk(found->second);
        _chunks.erase(found);
    }
}

}  // namespace dkaudio
