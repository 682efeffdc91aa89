#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/uBasic.h"
#include "core/uCurrent.h"
#include "platform/audio/Audio.h"

// The sound depot: every effect and music track, loaded once from the files listed in
// "Sound\Snd\descr.txt" and played by sample index 1..39. Tracks 32..39 play on the one music
// channel. Everything is switched off with the option SoundEnabled.
namespace selv {

constexpr int kSampleSlotCount = 256;
constexpr int kMusicSlotCount = 8;
constexpr int kMaxCopies = 4;

struct TSampleSlot {
  std::string Data;  // the whole sound file while its copies load; empty afterwards
  int32_t Size = 0;  // 0 = nothing loaded
  int32_t Copies = 0;
  std::array<plat::AudioHandle, kMaxCopies> Samples{};
  std::array<plat::AudioHandle, kMaxCopies> Channels{};  // the channel each copy played on last
  int32_t NextCopy = 0;
  int32_t LastPlayFrame = 0;
  int32_t MinInterval = 0;  // frames between two plays
  std::string Path;          // the file loaded, for the log
  bool PlayFailLogged = false;
  bool StreamFaultLogged = false;
};

// Sample indices, named as the sound files they play. Music_Menu and later are music tracks.
enum class TSample : int32_t {
  Button1 = 1,
  Button2 = 2,
  Bonus = 3,
  ExtraLife = 4,
  Match1 = 5,
  Match2 = 6,
  MatchLock = 7,
  Mismatch = 8,
  Typing = 9,
  TrackBarMove = 10,
  HelpAppear = 11,
  Click = 12,
  ChangeChips = 13,
  StartLevel_FallDown = 14,
  StartLevel_Go = 15,
  EndLevel_Explode = 16,
  EndLevel_GameWin1 = 17,
  EndLevel_GameWin2 = 18,
  FallenArtefact = 19,
  FallenVisBonus = 20,
  FallenBonusXX = 21,
  FallenMoney = 22,
  FallenAngryChip = 23,
  Scores = 24,
  LowTime = 25,
  ArtMagic = 26,
  No = 27,
  HammerUsed = 28,
  SapUsed = 29,
  MagicLampUsed = 30,
  ClockUsed = 31,
  Music_Menu = 32,
  Music_Map = 33,
  Music_Game10 = 34,
  Music_Game11 = 35,
  Music_Game20 = 36,
  Music_Game21 = 37,
  Music_Game30 = 38,
  Music_Game31 = 39,
};
constexpr int32_t SampleIndex(TSample s) { return static_cast<int32_t>(s); }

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

class TSoundDepot;
extern TSoundDepot*& SoundDepot;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TSoundDepot : public TBasic, public TCurrent<TSoundDepot> {
 public:
  // The volumes (0..1) are read at every call; the root passes those of the player data.
  TSoundDepot(const float& soundVolume, const float& musicVolume, plat::IAudio& audio = plat::MixerAudio());
  ~TSoundDepot() override;

  // Names in the log a sound streamed from its file that stopped short, once a slot.
  void Update() override;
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
  void PlaySample(TSample s) { PlaySample(SampleIndex(s)); }
  void StopSample(TSample s) { StopSample(SampleIndex(s)); }
  void PlayMusic(TSample s, uint8_t mode, bool loop) { PlayMusic(SampleIndex(s), mode, loop); }
  void PlayLoop(TSample s) { PlayLoop(SampleIndex(s)); }
  void StopLoop(TSample s) { StopLoop(SampleIndex(s)); }
  bool IsLoopPlaying(TSample s) { return IsLoopPlaying(SampleIndex(s)); }
  bool CanPlaySample(TSample s) { return CanPlaySample(SampleIndex(s)); }

  std::array<TSampleSlot, kSampleSlotCount> Slots;
  std::array<plat::AudioHandle, kMusicSlotCount> Musics{};
  int32_t CurrentMusic = 0;
  plat::AudioHandle MusicSample = 0;
  plat::AudioHandle MusicChannel = 0;
  std::array<std::string, kSampleRowCount> SampleFiles;  // the listed file of each SampleTable row

 private:
  void InitBass();
  void InitSample(const std::string& path, int32_t index, int32_t copies, int32_t interval);
  void InitStreamedSample(const std::string& path, const std::string& realPath, uint64_t size, TSampleSlot& s,
                          int32_t copies, int32_t interval);
  void NoteSilent(const TSampleSlot& s);
  void NoteStreamFault(const plat::StreamFault& fault);
  void InitMusic(const std::string& path, int32_t index);
  int32_t EffectsVolume() const { return VolumePercent(1, soundVolume_); }
  int32_t MusicVolume() const { return VolumePercent(1, musicVolume_); }
  TSampleSlot* Slot(int32_t index);

  const float& soundVolume_;
  const float& musicVolume_;
  plat::IAudio& audio_;
};

}  // namespace selv
