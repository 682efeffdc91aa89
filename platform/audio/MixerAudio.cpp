// The audio layer on SDL2_mixer. Each sample owns `Max` mixer channels grouped under its own tag;
// a playback takes a free one, or with SAMPLE_OVER_LONGEST the group's oldest. No mixer callback
// is registered: whether a channel still plays is asked with Mix_Playing. A long PCM wave loaded
// from a file (a music loop) is streamed from its file on one of its channels (WaveStream), which
// reads and converts it on the audio thread: starting it reads only its header.
#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/WaveFile.h"
#include "platform/audio/WaveStream.h"

namespace plat {

namespace {

constexpr int kMaxDeviceId = 64;

// A sound converted to the output format. The converter hands back its working buffer, which is
// several times the converted length (a resampled wave file up to eight times its input); the
// chunk keeps only the converted bytes.
Mix_Chunk* LoadChunk(SDL_RWops* rw) {
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (chunk && chunk->allocated && chunk->abuf && chunk->alen > 0) {
    if (void* fit = SDL_realloc(chunk->abuf, chunk->alen)) chunk->abuf = static_cast<Uint8*>(fit);
  }
  return chunk;
}

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// One sound's data, shared by the samples loaded from the same bytes (the copies the sound depot
// loads of one file): one converted sound serves all their voices.
struct Wave {
  Mix_Chunk* chunk = nullptr;  // none until first needed, for a wave file
  std::vector<uint8_t> bytes;  // the wave file until converted (a long one not read from a file, for good)
  // A long wave file loaded from a file is read again from it for each conversion, and is
  // converted only if it still holds the bytes checked at load.
  std::string path;
  size_t size = 0;
  uint64_t hash = 0;  // of all its bytes; of a streamed wave, its sampled print
  // A long PCM wave whose file held its bytes at load is streamed from that file, checked by its
  // header, while the file is the same: the stamp as at load, or the same print and layout.
  bool streamed = false;
  wave::FileStamp stamp;
  wave::PcmLayout layout;
  uint32_t streamLength = 0;  // the length it converts to at the output rate, reckoned from its header
  Wave() = default;
  Wave(const Wave&) = delete;
  Wave& operator=(const Wave&) = delete;
  ~Wave() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

class MixerLayer final : public IAudio {
 public:
  uint32_t GetVersion() override { return kAudioVersion; }

  bool Init(int32_t device, uint32_t freq, uint32_t flags) override {
    if (inited_) return Fail(AUDIO_ERROR_ALREADY);
    if (freq < 1000 || freq > 192000) return Fail(AUDIO_ERROR_FREQ);
    if (device != -1 && device < 1) return Fail(AUDIO_ERROR_DEVICE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(AUDIO_ERROR_DRIVER);
    const char* name = nullptr;
    if (device >= 1) {
      if (device > SDL_GetNumAudioDevices(0) || !(name = SDL_GetAudioDeviceName(device - 1, 0))) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Fail(AUDIO_ERROR_DEVICE);
      }
    }
    // The mixer does not tell its device id; it is the one that appears with the open.
    std::vector<bool> before(kMaxDeviceId + 1);
    for (int id = 1; id <= kMaxDeviceId; ++id) before[id] = SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED;
    int channels = (flags & AUDIO_INIT_MONO) ? 1 : 2;
    if (Mix_OpenAudioDevice(static_cast<int>(freq), AUDIO_S16SYS, channels, 1024, name, 0) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return Fail(AUDIO_ERROR_DRIVER);
    }
    dev_ = 0;
    for (int id = 1; id <= kMaxDeviceId && !dev_; ++id)
      if (!before[id] && SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) dev_ = static_cast<SDL_AudioDeviceID>(id);
    int f = 0, ch = 0;
    Uint16 fmt = 0;
    Mix_QuerySpec(&f, &fmt, &ch);
    freq_ = static_cast<uint32_t>(f);
    outFrame_ = static_cast<uint32_t>(SDL_AUDIO_BITSIZE(fmt) / 8 * ch);
    out_ = OutputFormat{fmt, ch, f};
    Mix_AllocateChannels(0);
    Mix_ChannelFinished(nullptr);
    inited_ = true;
    HoldOutput(true);
    return Ok();
  }

  bool Free() override {
    if (!inited_) return Fail(AUDIO_ERROR_INIT);
    Mix_HaltChannel(-1);
    for (auto& [h, m] : musics_) Mix_FreeMusic(m.music);
    samples_.clear();
    musics_.clear();
    voices_.clear();
    faults_.clear();
    freeVoices_.clear();
    channelVoice_.clear();
    Mix_AllocateChannels(0);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    inited_ = false;
    dev_ = 0;
    return Ok();
  }

  bool Start() override {
    if (!inited_) return Fail(AUDIO_ERROR_INIT);
    HoldOutput(false);
    return Ok();
  }

  bool Pause() override {
    if (!inited_) return Fail(AUDIO_ERROR_INIT);
    HoldOutput(true);
    return Ok();
  }

  int32_t ErrorGetCode() override { return error_; }

  AudioHandle SampleLoad(const void* data, uint32_t offset, uint32_t length, uint32_t max, uint32_t flags) override {
    return Load(std::string(), data, offset, length, max, flags);
  }

  AudioHandle SampleLoadFile(const std::string& realPath, const void* data, uint32_t length, uint32_t max,
                             uint32_t flags) override {
    return Load(realPath, data, 0, length, max, flags);
  }

  AudioHandle Load(const std::string& realPath, const void* data, uint32_t offset, uint32_t length, uint32_t max,
                   uint32_t flags) {
    if (!inited_) return FailHandle(AUDIO_ERROR_INIT);
    if (!data || length == 0 || max < 1 || max > 256) return FailHandle(AUDIO_ERROR_ILLPARAM);
    const uint8_t* bytes = static_cast<const uint8_t*>(data) + offset;
    if (!wave::ChunksFit(bytes, length)) return FailHandle(AUDIO_ERROR_FILEFORM);
    std::shared_ptr<Wave> wave = Shared(realPath, bytes, length);
    wave::PcmLayout layout;
    if (wave) {
      // The same bytes as a sample loaded before: checked then, converted once for both.
    } else if (length >= kLongWave && !realPath.empty() && wave::PcmLayoutOf(bytes, length, layout)) {
      wave = StreamedWave(realPath, layout, length, wave::SampledPrint(bytes, length));
      if (!wave) wave = CheckedWave(realPath, bytes, length);
    } else if (wave::IsRiffWave(bytes, length)) {
      wave = CheckedWave(realPath, bytes, length);
    } else {
      SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(length));
      if (!rw) return FailHandle(AUDIO_ERROR_MEM);
      wave = std::make_shared<Wave>();
      wave->chunk = LoadChunk(rw);
      if (!wave->chunk) return FailHandle(AUDIO_ERROR_FILEFORM);
      wave->size = length;
      wave->hash = wave::Fnv1a(bytes, length);
    }
    if (!wave) return 0;  // the error is set
    return AddSample(std::move(wave), max, flags);
  }

  AudioHandle SampleLoadStream(const std::string& realPath, uint32_t max, uint32_t flags) override {
    if (!inited_) return FailHandle(AUDIO_ERROR_INIT);
    if (max < 1 || max > 256) return FailHandle(AUDIO_ERROR_ILLPARAM);
    struct stat st;
    const int fd = wave::OpenRegular(realPath, st);
    if (fd < 0) return FailHandle(AUDIO_ERROR_FILEOPEN);
    wave::PcmLayout layout;
    uint64_t print = 0;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const bool laidOut = wave::PcmLayoutOf(fd, size, layout);
    const bool ok = laidOut && wave::SampledPrint(fd, size, print);
    // A sound wave of more channels than the converter takes: the reason a loaded one gets.
    const bool tooWide = !laidOut && wave::PcmLayoutOf(fd, size, layout, wave::kWaveChannels);
    ::close(fd);
    if (tooWide) return FailHandle(AUDIO_ERROR_FORMAT);
    if (!ok) return FailHandle(AUDIO_ERROR_FILEFORM);
    std::shared_ptr<Wave> wave;
    for (auto& [h, s] : samples_)
      if (s.wave->streamed && s.wave->path == realPath && s.wave->size == size && s.wave->hash == print) wave = s.wave;
    if (!wave) wave = StreamedWave(realPath, layout, size, print);
    if (!wave) return 0;
    return AddSample(std::move(wave), max, flags);
  }

  // The sample of a wave, with its voices.
  AudioHandle AddSample(std::shared_ptr<Wave> wave, uint32_t max, uint32_t flags) {
    AudioHandle h = nextSample_++;
    Sample& s = samples_[h];
    const Mix_Chunk* chunk = wave->chunk;
    s.wave = std::move(wave);
    s.info.Freq = freq_;
    s.info.Volume = 100;
    s.info.Pan = 0;
    s.info.Flags = flags & (SAMPLE_LOOP | SAMPLE_OVER_LONGEST);
    s.info.Length = chunk ? chunk->alen : 0;
    s.info.Max = max;
    for (uint32_t i = 0; i < max; ++i) {
      int v;
      if (!freeVoices_.empty()) {
        v = freeVoices_.back();
        freeVoices_.pop_back();
      } else {
        v = static_cast<int>(voices_.size());
        voices_.push_back(Voice{});
        Mix_AllocateChannels(static_cast<int>(voices_.size()));
      }
      voices_[v] = Voice{};
      voices_[v].sample = h;
      Mix_GroupChannel(v, Tag(h));
      s.voices.push_back(v);
    }
    Ok();
    return h;
  }

  // A stream that ended short is halted here, as ChannelIsActive would halt it; halting keeps a
  // stream's fault, so one halted earlier is taken too.
  bool TakeStreamFault(StreamFault& fault) override {
    for (int v = 0; v < static_cast<int>(voices_.size()); ++v) {
      const WaveStream* s = voices_[v].stream.get();
      if (s && s->Ended() && s->Fault() != WaveStream::kNoFault) HaltVoice(v);
    }
    if (faults_.empty()) return false;
    fault = faults_.front();
    faults_.pop_front();
    return true;
  }

  bool SampleFree(AudioHandle sample) override {
    if (!inited_) return Fail(AUDIO_ERROR_INIT);
    auto it = samples_.find(sample);
    if (it == samples_.end()) return Fail(AUDIO_ERROR_HANDLE);
    for (int v : it->second.voices) {
      HaltVoice(v);
      Mix_GroupChannel(v, -1);
      Release(v);
      freeVoices_.push_back(v);
    }
    samples_.erase(it);
    return Ok();
  }

  bool SampleGetInfo(AudioHandle sample, SampleInfo& info) override {
    Sample* s = FindSample(sample);
    if (!s) return false;
    if (s->wave->streamed && !s->wave->chunk) {
      s->info.Length = s->wave->streamLength;
    } else if (!Converted(*s)) {
      return false;
    }
    info = s->info;
    return Ok();
  }

  bool SampleSetInfo(AudioHandle sample, const SampleInfo& info) override {
    Sample* s = FindSample(sample);
    if (!s) return false;
    // Length, rate and the playback limit belong to the loaded data.
    s->info.Volume = ClampInt(info.Volume, 0, 100);
    s->info.Pan = ClampInt(info.Pan, -100, 100);
    s->info.Flags = info.Flags & (SAMPLE_LOOP | SAMPLE_OVER_LONGEST);
    return Ok();
  }

  AudioHandle SamplePlay(AudioHandle sample, uint32_t start, int32_t /*freq*/, int32_t volume, int32_t pan,
                         int32_t loop) override {
    Sample* s = FindSample(sample);
    if (!s) return 0;
    if (start != 0) return FailHandle(AUDIO_ERROR_POSITION);
    int vol = volume == kDefaultVolume ? s->info.Volume : ClampInt(volume, 0, 100);
    bool looping = loop == kLoopDefault ? (s->info.Flags & SAMPLE_LOOP) != 0 : loop != 0;
    // A streamed wave plays from its file, however many play at once; nothing of its sound is read here.
    std::unique_ptr<WaveStream> stream;
    if (s->wave->streamed) {
      if (!(stream = OpenStream(*s->wave, looping))) return 0;
    } else if (!Converted(*s)) {
      return 0;
    }
    int v = -1;
    for (int c : s->voices)
      if (!Mix_Playing(c) || (voices_[c].stream && voices_[c].stream->Ended())) {
        v = c;
        break;
      }
    if (v < 0) {
      if (!(s->info.Flags & SAMPLE_OVER_LONGEST)) return FailHandle(AUDIO_ERROR_NOCHAN);
      v = Mix_GroupOldest(Tag(sample));
      if (v < 0) v = s->voices.front();
    }
    int p = pan == kDefaultPan ? s->info.Pan : ClampInt(pan, -100, 100);
    Lock();
    HaltVoice(v);
    Mix_Volume(v, MixVolume(vol));
    bool played;
    if (stream) {
      played = stream->Play(v);
      if (played) voices_[v].stream = std::move(stream);
    } else {
      played = Mix_PlayChannel(v, s->wave->chunk, looping ? -1 : 0) >= 0;
    }
    if (played) SetPan(v, p);
    Unlock();
    if (!played) return FailHandle(AUDIO_ERROR_UNKNOWN);
    Release(v);
    AudioHandle h = NextChannelHandle();
    voices_[v].channel = h;
    channelVoice_[h] = v;
    Ok();
    return h;
  }

  bool ChannelStop(AudioHandle channel) override {
    int v = FindVoice(channel);
    if (v < 0) return false;
    HaltVoice(v);
    return Ok();
  }

  int32_t ChannelIsActive(AudioHandle channel) override {
    int v = FindVoice(channel);
    if (v < 0) return CHANNEL_STOPPED;
    Ok();
    // A stream that gave all its sound plays silence until its channel is halted here.
    if (voices_[v].stream && voices_[v].stream->Ended()) HaltVoice(v);
    if (!Mix_Playing(v)) return CHANNEL_STOPPED;
    return Mix_Paused(v) ? CHANNEL_PAUSED : CHANNEL_PLAYING;
  }

  bool ChannelSetAttributes(AudioHandle channel, int32_t /*freq*/, int32_t volume, int32_t pan) override {
    int v = FindVoice(channel);
    if (v < 0) return false;
    if (volume != kDefaultVolume) Mix_Volume(v, MixVolume(ClampInt(volume, 0, 100)));
    if (pan != kDefaultPan) SetPan(v, ClampInt(pan, -100, 100));
    return Ok();
  }

  AudioHandle MusicLoad(const std::string& realPath, uint32_t offset, uint32_t /*length*/,
                        uint32_t /*flags*/) override {
    if (!inited_) return FailHandle(AUDIO_ERROR_INIT);
    if (offset != 0) return FailHandle(AUDIO_ERROR_ILLPARAM);
    SDL_RWops* rw = SDL_RWFromFile(realPath.c_str(), "rb");
    if (!rw) return FailHandle(AUDIO_ERROR_FILEOPEN);
    Mix_Music* m = Mix_LoadMUS_RW(rw, 1);
    if (!m) return FailHandle(AUDIO_ERROR_FILEFORM);
    AudioHandle h = nextMusic_++;
    musics_[h] = Music{m, 100};
    Ok();
    return h;
  }

  bool MusicFree(AudioHandle music) override {
    auto it = musics_.find(music);
    if (it == musics_.end()) return Fail(AUDIO_ERROR_HANDLE);
    Mix_FreeMusic(it->second.music);
    musics_.erase(it);
    return Ok();
  }

  int32_t MusicGetChannelVol(AudioHandle music, uint32_t channel) override {
    auto it = musics_.find(music);
    if (it == musics_.end()) return Fail(AUDIO_ERROR_HANDLE), -1;
    if (channel != 0) return Fail(AUDIO_ERROR_ILLPARAM), -1;
    Ok();
    return it->second.volume;
  }

  bool MusicSetChannelVol(AudioHandle music, uint32_t channel, int32_t volume) override {
    auto it = musics_.find(music);
    if (it == musics_.end()) return Fail(AUDIO_ERROR_HANDLE);
    if (channel != 0) return Fail(AUDIO_ERROR_ILLPARAM);
    it->second.volume = ClampInt(volume, 0, 100);
    return Ok();
  }

 private:
  struct Sample {
    std::shared_ptr<Wave> wave;
    SampleInfo info;
    std::vector<int> voices;  // mixer channels of this sample
  };
  struct Voice {
    AudioHandle sample = 0;   // the sample it belongs to
    AudioHandle channel = 0;  // the handle of the playback that last took this mixer channel
    std::unique_ptr<WaveStream> stream;  // what the channel streams, while it does
  };
  struct Music {
    Mix_Music* music = nullptr;
    int32_t volume = 100;
  };

  // Halts a mixer channel; a stream on it ends with it, its fault kept to be taken.
  void HaltVoice(int v) {
    Mix_HaltChannel(v);
    Voice& voice = voices_[v];
    if (!voice.stream) return;
    const int f = voice.stream->Fault();
    if (f != WaveStream::kNoFault) faults_.push_back({voice.sample, f == WaveStream::kCutShort ? 0 : f});
    voice.stream.reset();
  }

  // A wave file checked whole by the reader and by the converter, and converted to the output
  // format when first needed: the file's bytes are smaller than the converted sound, and loading stays quick. A long
  // one from a file is read from it again when converted.
  std::shared_ptr<Wave> CheckedWave(const std::string& realPath, const uint8_t* bytes, uint32_t length) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(length));
    if (!rw) return FailHandle(AUDIO_ERROR_MEM), nullptr;
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return FailHandle(AUDIO_ERROR_FILEFORM), nullptr;
    SDL_FreeWAV(buf);
    // The reader takes layouts the converter cannot make the output from (more than eight channels).
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, out_.Format, static_cast<Uint8>(out_.Channels),
                          out_.Rate) < 0)
      return FailHandle(AUDIO_ERROR_FORMAT), nullptr;
    auto wave = std::make_shared<Wave>();
    wave->size = length;
    wave->hash = wave::Fnv1a(bytes, length);
    if (length >= kLongWave && !realPath.empty())
      wave->path = realPath;
    else
      wave->bytes.assign(bytes, bytes + length);
    return wave;
  }

  // A long PCM wave streamed from its file, which must hold size bytes now; null when it does not.
  std::shared_ptr<Wave> StreamedWave(const std::string& realPath, const wave::PcmLayout& layout, uint64_t size,
                                     uint64_t print) {
    struct stat st;
    if (::stat(realPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != size)
      return FailHandle(AUDIO_ERROR_FILEOPEN), nullptr;
    auto wave = std::make_shared<Wave>();
    wave->path = realPath;
    wave->size = static_cast<size_t>(size);
    wave->hash = print;
    wave->streamed = true;
    wave->stamp = wave::StampOf(st);
    wave->layout = layout;
    const uint64_t frames = layout.DataBytes / layout.FrameBytes;
    const uint64_t length = frames * freq_ / layout.Rate * outFrame_;
    wave->streamLength = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
    return wave;
  }

  // The stream of a streamed wave's file, when the file is the one loaded: its stamp unchanged, or
  // (a copy, a touch) the same layout and print, checked from a few blocks of it, under a new stamp
  // that is kept from then on. Only the header and those blocks are read here.
  std::unique_ptr<WaveStream> OpenStream(Wave& w, bool looping) {
    struct stat st;
    const int fd = wave::OpenRegular(w.path, st);
    if (fd < 0) return FailHandle(AUDIO_ERROR_FILEOPEN), nullptr;
    const wave::FileStamp stamp = wave::StampOf(st);
    if (!(stamp == w.stamp)) {
      wave::PcmLayout layout;
      uint64_t print = 0;
      const uint64_t size = static_cast<uint64_t>(st.st_size);
      if (size != w.size || !wave::PcmLayoutOf(fd, size, layout) || !(layout == w.layout) ||
          !wave::SampledPrint(fd, size, print) || print != w.hash) {
        ::close(fd);
        return FailHandle(AUDIO_ERROR_FILEFORM), nullptr;
      }
      w.stamp = stamp;
    }
    std::unique_ptr<WaveStream> stream = WaveStream::Open(fd, w.layout, out_, looping);
    if (!stream) return FailHandle(AUDIO_ERROR_FORMAT), nullptr;
    return stream;
  }

  static int Tag(AudioHandle sample) { return static_cast<int>(sample & 0x7FFFFFFF); }
  static int MixVolume(int v100) { return v100 * MIX_MAX_VOLUME / 100; }

  bool Ok() {
    error_ = AUDIO_OK;
    return true;
  }
  bool Fail(int32_t code) {
    error_ = code;
    return false;
  }
  AudioHandle FailHandle(int32_t code) {
    error_ = code;
    return 0;
  }

  // Converts a checked wave file to the output format on first use, then drops the file.
  // A long wave file (a music loop) keeps its file form once converted (its bytes, or its file to
  // read again), and its converted sound is given back when another long one is converted while no
  // voice plays it: converting again gives the same bytes, and only the long sounds in use stay
  // converted.
  static constexpr size_t kLongWave = 256 * 1024;

  static bool IsLong(const Wave& w) { return w.size >= kLongWave; }

  bool Converted(Sample& s) {
    Wave& w = *s.wave;
    if (w.chunk) {
      s.info.Length = w.chunk->alen;  // converted for another sample of the same bytes
      return true;
    }
    if (IsLong(w)) ReleaseIdleLong();
    std::vector<uint8_t> read;
    const std::vector<uint8_t>* bytes = &w.bytes;
    if (!w.path.empty()) {
      if (!wave::ReadBytes(w.path, read)) return Fail(AUDIO_ERROR_FILEOPEN);
      if (read.size() != w.size || wave::Fnv1a(read.data(), read.size()) != w.hash) return Fail(AUDIO_ERROR_FILEFORM);
      bytes = &read;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (!rw) return Fail(AUDIO_ERROR_MEM);
    w.chunk = LoadChunk(rw);
    if (!w.chunk) return Fail(AUDIO_ERROR_MEM);  // the file was checked at load: out of memory
    if (!IsLong(w)) std::vector<uint8_t>().swap(w.bytes);
    s.info.Length = w.chunk->alen;
    return true;
  }

  // A converted long sound that no channel plays.
  void ReleaseIdleLong() {
    for (auto& [h, s] : samples_) {
      Wave& w = *s.wave;
      if (!w.chunk || !IsLong(w)) continue;
      bool playing = false;
      for (int v = 0; v < static_cast<int>(voices_.size()) && !playing; ++v)
        playing = Mix_Playing(v) && Mix_GetChunk(v) == w.chunk;
      if (playing) continue;
      Mix_FreeChunk(w.chunk);
      w.chunk = nullptr;
    }
  }

  // A loaded wave holding the same file: the same bytes, or the same file checked to the same
  // bytes. A wave already converted and without its file form is not matched.
  std::shared_ptr<Wave> Shared(const std::string& realPath, const uint8_t* bytes, uint32_t length) {
    std::shared_ptr<Wave> found;
    uint64_t hash = 0, print = 0;
    for (auto& [h, s] : samples_) {
      const Wave& w = *s.wave;
      if (w.size != length) continue;
      if (!w.bytes.empty()) {
        if (std::memcmp(w.bytes.data(), bytes, length) != 0) continue;
      } else if (w.path.empty() || w.path != realPath) {
        continue;
      } else {
        uint64_t& mine = w.streamed ? print : hash;
        if (!mine) mine = w.streamed ? wave::SampledPrint(bytes, length) : wave::Fnv1a(bytes, length);
        if (w.hash != mine) continue;
      }
      found = s.wave;
      break;
    }
    return found;
  }

  Sample* FindSample(AudioHandle sample) {
    if (!inited_) return Fail(AUDIO_ERROR_INIT), nullptr;
    auto it = samples_.find(sample);
    if (it == samples_.end()) return Fail(AUDIO_ERROR_HANDLE), nullptr;
    return &it->second;
  }

  int FindVoice(AudioHandle channel) {
    if (!inited_) return Fail(AUDIO_ERROR_INIT), -1;
    auto it = channelVoice_.find(channel);
    if (channel == 0 || it == channelVoice_.end()) return Fail(AUDIO_ERROR_HANDLE), -1;
    return it->second;
  }

  // The playback that held voice v loses its handle.
  void Release(int v) {
    if (voices_[v].channel) channelVoice_.erase(voices_[v].channel);
    voices_[v].channel = 0;
  }

  AudioHandle NextChannelHandle() {
    // Channel handles live in their own range, apart from sample and music handles.
    if (++nextChannel_ == 0 || nextChannel_ < 0x80000000u) nextChannel_ = 0x80000000u;
    return nextChannel_;
  }

  void SetPan(int v, int pan) {
    Uint8 left = static_cast<Uint8>(pan > 0 ? 255 * (100 - pan) / 100 : 255);
    Uint8 right = static_cast<Uint8>(pan < 0 ? 255 * (100 + pan) / 100 : 255);
    Mix_SetPanning(v, left, right);
  }

  void HoldOutput(bool hold) {
    if (dev_) {
      SDL_PauseAudioDevice(dev_, hold ? 1 : 0);
    } else if (hold) {
      Mix_Pause(-1);
      Mix_PauseMusic();
    } else {
      Mix_Resume(-1);
      Mix_ResumeMusic();
    }
  }

  void Lock() {
    if (dev_) SDL_LockAudioDevice(dev_);
  }
  void Unlock() {
    if (dev_) SDL_UnlockAudioDevice(dev_);
  }

  bool inited_ = false;
  SDL_AudioDeviceID dev_ = 0;
  uint32_t freq_ = 0;
  uint32_t outFrame_ = 0;  // bytes of one output frame
  int32_t error_ = AUDIO_OK;
  OutputFormat out_;
  std::map<AudioHandle, Sample> samples_;
  std::map<AudioHandle, Music> musics_;
  std::vector<Voice> voices_;
  std::vector<int> freeVoices_;
  std::map<AudioHandle, int> channelVoice_;
  std::deque<StreamFault> faults_;  // of streams halted, oldest first
  AudioHandle nextSample_ = 1;
  AudioHandle nextMusic_ = 0x40000000u;
  AudioHandle nextChannel_ = 0x80000000u;
};

}  // namespace

IAudio& MixerAudio() {
  static MixerLayer layer;
  return layer;
}

}  // namespace plat
