#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/uBasic.h"
#include "platform/audio/Audio.h"

// The sound depot: every effect and music track, loaded once from the files listed in
// "Sound\Snd\descr.txt" and played by sample index 1..39. Tracks 32..39 play on the one music
// channel. Everything is switched off with the option SoundEnabled.
namespace selv {

constexpr int kSampleSlotCount = 256;
constexpr int kMusicSlotCount = 8;
constexpr int kMaxCopies = 4;

struct TSampleSlot {
  std::string Data;  // the whole sound file
  int32_t Size = 0;  // 0 = nothing loaded
  int32_t Copies = 0;
  std::array<plat::AudioHandle, kMaxCopies> Samples{};
  std::array<plat::AudioHandle, kMaxCopies> Channels{};  // the channel each copy played on last
  int32_t NextCopy = 0;
  int32_t LastPlayFrame = 0;
  int32_t MinInterval = 0;  // frames between two plays
};

struct TSampleRow {
  const char* Name;  // file name without extension
  int32_t Index;
  int32_t Copies;
  int32_t Interval;
};
constexpr int kSampleRowCount = 39;
extern const TSampleRow SampleTable[kSampleRowCount];

struct TMusicRow {
  const char* Name;
  int32_t Index;  // into Musics
};
constexpr int kMusicRowCount = 1;
extern const TMusicRow MusicTable[kMusicRowCount];

// trunc(factor x volume x 100) in extended precision, kept within 0..100.
int32_t VolumePercent(float factor, float volume);

class TSoundDepot : public TBasic {
 public:
  // The volumes (0..1) are read at every call; the root passes those of the player data.
  TSoundDepot(const float& soundVolume, const float& musicVolume, plat::IAudio& audio = plat::MixerAudio());
  ~TSoundDepot() override;

  void Update() override {}
  virtual void FreeSamples();
  virtual void FreeMusics();
  virtual void SetMusicVolume(int32_t music, float factor);
  virtual void SetAllMusicVolume(float factor);
  virtual void InitSamples();
  virtual void InitMusics();

  void PlaySample(int32_t index);
  void StopSample(int32_t index);
  // mode 0 restarts, mode 1 leaves the current track alone, any other starts without stopping.
  void PlayMusic(int32_t index, uint8_t mode, bool loop);
  void StopMusic();
  void PlayLoop(int32_t index);
  void StopLoop(int32_t index);
  bool IsLoopPlaying(int32_t index);
  void UpdateMusicVolume();
  void PauseSound();
  void ResumeSound();
  bool CanPlaySample(int32_t index);

  std::array<TSampleSlot, kSampleSlotCount> Slots;
  std::array<plat::AudioHandle, kMusicSlotCount> Musics{};
  int32_t CurrentMusic = 0;
  plat::AudioHandle MusicSample = 0;
  plat::AudioHandle MusicChannel = 0;
  std::array<std::string, kSampleRowCount> SampleFiles;  // the listed file of each SampleTable row

 private:
  void InitBass();
  void InitSample(const std::string& path, int32_t index, int32_t copies, int32_t interval);
  void InitMusic(const std::string& path, int32_t index);
  int32_t EffectsVolume() const { return VolumePercent(1, soundVolume_); }
  int32_t MusicVolume() const { return VolumePercent(1, musicVolume_); }
  TSampleSlot* Slot(int32_t index);

  const float& soundVolume_;
  const float& musicVolume_;
  plat::IAudio& audio_;
};

extern TSoundDepot* SoundDepot;

}  // namespace selv
