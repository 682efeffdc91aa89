/*
 * Loads the game's sounds, plays them through the audio layer and keeps their volumes.
 * Construction checks the library version, starts the device, then matches the fixed name tables
 * against descr.txt in the sample and music folders and loads what it finds into numbered slots.
 * Callers then play, loop or stop a sound by slot index, and Update passes on faults met while
 * streaming. Options.SoundEnabled is the shared switch: a failed device start clears it, and
 * nearly every method returns at once while it is off. Playing also relies on FrameCount, which
 * spaces out repeats of one sample.
 */
#include "core/uSound.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/uErrorLog.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uUtils.h"

namespace selv {


// The file name is the sample's name, so a row cannot pair a file with another index.
#define SAMPLE_ROW(name, copies, interval) {#name, SampleIndex(TSample::name), copies, interval}
// Copies is how many separately loaded instances may overlap; interval is the least number of
// frames between two plays. A row of 4, 5 lets four overlap, started at least five frames apart.
const TSampleRow SampleTable[kSampleRowCount] = {
    SAMPLE_ROW(Button1, 1, 0),
    SAMPLE_ROW(Button2, 1, 0),
    SAMPLE_ROW(Bonus, 1, 0),
    SAMPLE_ROW(ExtraLife, 1, 0),
    SAMPLE_ROW(Match1, 1, 0),
    SAMPLE_ROW(Match2, 1, 0),
    SAMPLE_ROW(MatchLock, 1, 0),
    SAMPLE_ROW(Mismatch, 1, 0),
    SAMPLE_ROW(TrackBarMove, 1, 0),
    SAMPLE_ROW(Typing, 1, 0),
    SAMPLE_ROW(HelpAppear, 1, 0),
    SAMPLE_ROW(Click, 1, 0),
    SAMPLE_ROW(ChangeChips, 1, 0),
    SAMPLE_ROW(StartLevel_FallDown, 4, 5),
    SAMPLE_ROW(StartLevel_Go, 1, 0),
    SAMPLE_ROW(EndLevel_Explode, 4, 5),
    SAMPLE_ROW(EndLevel_GameWin1, 1, 0),
    SAMPLE_ROW(EndLevel_GameWin2, 1, 0),
    SAMPLE_ROW(FallenArtefact, 4, 5),
    SAMPLE_ROW(FallenVisBonus, 3, 5),
    SAMPLE_ROW(FallenBonusXX, 2, 5),
    SAMPLE_ROW(FallenMoney, 2, 5),
    SAMPLE_ROW(FallenAngryChip, 1, 0),
    SAMPLE_ROW(Scores, 1, 0),
    SAMPLE_ROW(LowTime, 1, 0),
    SAMPLE_ROW(ArtMagic, 1, 0),
    SAMPLE_ROW(No, 1, 0),
    SAMPLE_ROW(HammerUsed, 1, 0),
    SAMPLE_ROW(SapUsed, 1, 0),
    SAMPLE_ROW(MagicLampUsed, 1, 0),
    SAMPLE_ROW(ClockUsed, 1, 0),
    SAMPLE_ROW(Music_Menu, 1, 0),
    SAMPLE_ROW(Music_Map, 1, 0),
    SAMPLE_ROW(Music_Game10, 1, 0),
    SAMPLE_ROW(Music_Game11, 1, 0),
    SAMPLE_ROW(Music_Game20, 1, 0),
    SAMPLE_ROW(Music_Game21, 1, 0),
    SAMPLE_ROW(Music_Game30, 1, 0),
    SAMPLE_ROW(Music_Game31, 1, 0),
};
#undef SAMPLE_ROW

// InitMusics skips the row named "None", so this table loads no module. The Music_ tracks are rows
// of SampleTable and play through PlayMusic.
const TMusicRow MusicTable[kMusicRowCount] = {{"None", 1}};

namespace {

// Samples are loaded loopable; whether a given play repeats is chosen by the last argument of
// SamplePlay, 0 in PlaySample and kLoopDefault in PlayLoop.
constexpr uint32_t kSampleFlags = plat::SAMPLE_LOOP | plat::SAMPLE_OVER_LONGEST;
constexpr uint32_t kPlaybacksPerCopy = 3;
// Bounds the channel count in SetMusicVolume, so the probing ends even if the audio layer never
// answers -1.
constexpr uint32_t kMaxModChannels = 256;


// Cuts at the last dot: "a.b.wav" gives "a.b", and a name without a dot comes back whole.
std::string WithoutExtension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The first word of every line that is not empty or a comment, sorted without regard to case.
bool ReadFileList(const std::string& path, std::vector<std::string>& words) {
  std::vector<std::string> lines;
  // On a missing or unreadable list the caller's words stay as they were. The caller then asks
  // ReadRefused, to avoid a second log line for a file already reported.
  if (!FileExists(path) || !ReadTextLines(path, lines)) return false;
  for (std::string line : lines) {
    if (IsCommentLine(line)) continue;
    std::string word;
    SplitFirst(line, ' ', word);
    if (!word.empty()) words.push_back(word);
  }
  // The sort is stable, so names differing just in case keep their order in the file, and
  // FindListed picks the earlier one.
  std::stable_sort(words.begin(), words.end(),
                   [](const std::string& a, const std::string& b) { return CompareAsciiNoCase(a, b) < 0; });
  return true;
}

// Index of the first file whose name without extension is name; -1 when none.
int FindListed(const std::vector<std::string>& bare, const std::string& name) {
  // The callers build bare in step with words, so the index returned here is also the index of the
  // full file name.
  for (size_t i = 0; i < bare.size(); ++i)
    if (CompareAsciiNoCase(bare[i], name) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Turns two factors into a whole percentage from 0 to 100: 0.5 and 0.75 give 37.5, hence 37. The
// range is checked before the cast because converting an out-of-range floating value to an integer
// is undefined.
int32_t VolumePercent(float factor, float volume) {
  long double v = static_cast<long double>(factor) * static_cast<long double>(volume) * 100.0L;
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 100) return 100;
  return static_cast<int32_t>(v);  // truncates toward zero
}

TSoundDepot::TSoundDepot(const float& soundVolume, const float& musicVolume, plat::IAudio& audio)
    : TCurrent<TSoundDepot>(SoundDepot, this), soundVolume_(soundVolume), musicVolume_(musicVolume), audio_(audio) {
  // With another library version the object stays constructed but no device is started and nothing
  // is loaded.
  if (audio_.GetVersion() != plat::kAudioVersion) {
    ShowMsg("BASS version 1.8 was not loaded");
    return;
  }
  // The order matters: InitBass may clear Options.SoundEnabled, which the two loaders test first,
  // and loading needs a started device.
  InitBass();
  InitSamples();
  InitMusics();
}

// Samples and modules go back before the device that holds them is freed.
TSoundDepot::~TSoundDepot() {
  FreeSamples();
  FreeMusics();
  audio_.Free();
}

void TSoundDepot::InitBass() {
  if (!Options.SoundEnabled) return;
  audio_.Free();
  if (audio_.Init(-1, 44100, plat::AUDIO_INIT_MONO | plat::AUDIO_INIT_KEEP_VOLUME)) {
    audio_.Start();
    return;
  }
  // The error code is fetched before any further audio call can replace it.
  std::string why = plat::AudioErrorText(audio_.ErrorGetCode());
  LogAndTell("Can't initialize digital sound system");
  LogAndTell(why);
  LogAndTell("Verify flag \"Sound Enabled\" in Gorvandel options");
  Options.SoundEnabled = 0;
}

// Walks SampleTable rather than the list, so a listed file that no row names is ignored, and a row
// with no listed file is logged and its slot left empty.
void TSoundDepot::InitSamples() {
  if (!Options.SoundEnabled) return;
  std::string list = SoundSndDir + "\\descr.txt";
  std::vector<std::string> words;
  if (!ReadFileList(list, words) && !ReadRefused(list))
    LogLine("TSoundDepot.InitSamples: File not exists: \"" + list + "\"");
  std::vector<std::string> bare;
  for (const std::string& w : words) bare.push_back(WithoutExtension(w));
  int32_t unlisted = 0;
  for (int r = 0; r < kSampleRowCount; ++r) {
    const TSampleRow& row = SampleTable[r];
    int i = FindListed(bare, row.Name);
    if (i < 0) {
      LogLine(std::string("TSoundDepot.InitSamples: Can't find Sample \"") + row.Name + "\"");
      ++unlisted;
      continue;
    }
    // SampleFiles is indexed by table row, while the slot is chosen by row.Index.
    SampleFiles[r] = words[i];
    InitSample(SoundSndDir + "\\" + words[i], row.Index, row.Copies, row.Interval);
  }
  if (unlisted > 0 && FileExists(list) && !ReadRefused(list))
    LogLine("TSoundDepot.InitSamples: " + IntToText(unlisted) + " samples not listed in \"" + list + "\"");
}

void TSoundDepot::InitSample(const std::string& path, int32_t index, int32_t copies, int32_t interval) {
  if (!Options.SoundEnabled) return;
  TSampleSlot* s = Slot(index);
  if (!s) return;
  if (!FileExists(path)) {
    if (!ReadRefused(path)) LogLine("TSoundDepot.InitSample : file doesn't exists \"" + path + "\"");
    return;
  }
  const std::string realPath = ResolvePath(path);
  // A file too large to be read whole (a long music loop) is checked by its header and streamed.
  struct stat st;
  // Exactly kSoundFileLimit bytes (64 << 20 = 67108864) is still read whole; one byte more is
  // streamed.
  if (::stat(realPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kSoundFileLimit) {
    InitStreamedSample(path, realPath, static_cast<uint64_t>(st.st_size), *s, copies, interval);
    return;
  }
  try {
    if (!ReadWholeFile(path, s->Data, kSoundFileLimit)) {
      // An unreadable file is reported and its slot stays empty.
      if (!ReadRefused(path)) LogLine("TSoundDepot.InitSample : can't read file \"" + path + "\"");
      return;
    }
  } catch (const std::bad_alloc&) {
    s->Data.clear();
    LogLine("TSoundDepot.InitSample : Out of memory");
    return;
  }
  // At least one copy keeps the modulo in PlaySample from dividing by zero.
  copies = std::clamp(copies, 1, kMaxCopies);
  s->Size = static_cast<int32_t>(s->Data.size());
  s->Copies = copies;
  // PlaySample uses NextCopy and then advances it, so four copies are used in the order 3, 0, 1,
  // 2.
  s->NextCopy = copies - 1;
  // Lets the sample play from frame 0: with an interval of 5, 0 - (-5) = 5 already meets it.
  s->LastPlayFrame = -interval;
  s->MinInterval = interval;
  s->Path = path;
  for (int i = 0; i < copies; ++i) {
    // Every copy is loaded from the same bytes but gets its own handle, so PlaySample can stop one
    // without touching the others.
    s->Samples[i] =
        audio_.SampleLoadFile(realPath, s->Data.data(), static_cast<uint32_t>(s->Size), kPlaybacksPerCopy, kSampleFlags);
    s->Channels[i] = 0;
  }
  // The audio layer keeps what it needs of the file.
  std::string().swap(s->Data);
  NoteSilent(*s);
}

// Fills the slot just as InitSample does, but Data stays unused because the audio layer reads from
// the path. Fields added to one must be set in the other too.
void TSoundDepot::InitStreamedSample(const std::string& path, const std::string& realPath, uint64_t size,
                                     TSampleSlot& s, int32_t copies, int32_t interval) {
  copies = std::clamp(copies, 1, kMaxCopies);
  // Size is a signed 32-bit field, so a 3 GB file is recorded as 2147483647.
  s.Size = static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX));
  s.Copies = copies;
  s.NextCopy = copies - 1;
  s.LastPlayFrame = -interval;
  s.MinInterval = interval;
  s.Path = path;
  for (int i = 0; i < copies; ++i) {
    s.Samples[i] = audio_.SampleLoadStream(realPath, kPlaybacksPerCopy, kSampleFlags);
    s.Channels[i] = 0;
  }
  NoteSilent(s);
}

// The slot is kept (playing it does nothing), but a sound that stays silent is named in the log.
void TSoundDepot::NoteSilent(const TSampleSlot& s) {
  // Copy 0 stands for the rest, as they come from the same file.
  if (s.Samples[0]) return;
  const std::string why = plat::AudioErrorText(audio_.ErrorGetCode());
  LogLine("TSoundDepot.InitSample : can't decode file \"" + s.Path + "\"" + (why.empty() ? "" : ": " + why));
}

// Drains every waiting stream fault in one call, so it has to be called regularly for faults to
// reach the log.
void TSoundDepot::Update() {
  if (!Options.SoundEnabled) return;
  plat::StreamFault f;
  while (audio_.TakeStreamFault(f)) NoteStreamFault(f);
}

// Finds the slot owning the faulty sample by its handle. A slot is logged once, however many
// faults follow; a fault whose sample is in no slot is dropped.
void TSoundDepot::NoteStreamFault(const plat::StreamFault& fault) {
  for (TSampleSlot& s : Slots) {
    if (std::find(s.Samples.begin(), s.Samples.end(), fault.Sample) == s.Samples.end()) continue;
    if (s.StreamFaultLogged) return;
    s.StreamFaultLogged = true;
    // A nonzero Error is a system error number; zero means the data ended early.
    LogLine("TSoundDepot.Update: can't stream file \"" + s.Path + "\": " +
            (fault.Error ? std::string(std::strerror(fault.Error)) : std::string("the file is shorter than its header says")));
    return;
  }
}

void TSoundDepot::InitMusics() {
  if (!Options.SoundEnabled) return;
  std::string list = SoundMusDir + "\\descr.txt";
  std::vector<std::string> words;
  if (!ReadFileList(list, words) && !ReadRefused(list))
    LogLine("TSoundDepot.InitMusics: File not exists: \"" + list + "\"");
  std::vector<std::string> bare;
  for (const std::string& w : words) bare.push_back(WithoutExtension(w));
  // The list is read whole; a name it gives that is not there says the list is damaged.
  for (const std::string& w : words)
    if (!FileExists(SoundMusDir + "\\" + w) && !ReadRefused(SoundMusDir + "\\" + w))
      LogLine("TSoundDepot.InitMusics: Listed file doesn't exist \"" + SoundMusDir + "\\" + w + "\" in \"" + list + "\"");
  for (const TMusicRow& row : MusicTable) {
    if (std::string(row.Name) == "None") continue;
    int i = FindListed(bare, row.Name);
    if (i < 0) {
      LogLine(std::string("TSoundDepot.InitMusics: Can't find Music: \"") + row.Name + "\"");
      continue;
    }
    InitMusic(SoundMusDir + "\\" + words[i], row.Index);
  }
  // Modules take their volume here, since loading does not pass one.
  SetAllMusicVolume(1);
}

// A handle of 0 marks an empty music slot, which FreeMusics and SetAllMusicVolume skip.
void TSoundDepot::InitMusic(const std::string& path, int32_t index) {
  if (index < 0 || index >= kMusicSlotCount) return;
  // Only a regular file is handed over: opening a FIFO would block.
  Musics[index] = FileExists(path) ? audio_.MusicLoad(ResolvePath(path), 0, 0, plat::MUSIC_RAMP) : 0;
  if (!Musics[index] && !ReadRefused(path)) LogLine("TSoundDepot.InitMusic error: can't load music from \"" + path + "\"");
}

void TSoundDepot::FreeSamples() {
  if (!Options.SoundEnabled) return;
  for (TSampleSlot& s : Slots) {
    for (plat::AudioHandle& h : s.Samples) {
      if (h) audio_.SampleFree(h);
      // Zeroing the handle keeps a repeated call from freeing the same sample twice.
      h = 0;
    }
    if (s.Size != 0) {
      s.Data.clear();
      s.Data.shrink_to_fit();
      s.Size = 0;
    }
  }
}

void TSoundDepot::FreeMusics() {
  if (!Options.SoundEnabled) return;
  for (plat::AudioHandle& m : Musics) {
    if (m) audio_.MusicFree(m);
    m = 0;
  }
}

// The range check for slot indexes: outside the table it gives nullptr, which callers must test.
TSampleSlot* TSoundDepot::Slot(int32_t index) {
  return (index >= 0 && index < kSampleSlotCount) ? &Slots[index] : nullptr;
}

// With an interval of 5 and the last play at frame 100, frame 104 is refused and frame 105
// accepted. An interval of 0 allows several plays in one frame.
bool TSoundDepot::CanPlaySample(int32_t index) {
  if (!Options.SoundEnabled) return false;
  TSampleSlot* s = Slot(index);
  return s && FrameCount - s->LastPlayFrame >= s->MinInterval;
}

void TSoundDepot::PlaySample(int32_t index) {
  if (!CanPlaySample(index)) return;
  // Indexing directly is fine here because CanPlaySample has already checked the range.
  TSampleSlot& s = Slots[index];
  if (s.Copies == 0) return;  // nothing loaded
  int c = s.NextCopy;
  // Copies are used in turn, so this cuts off the oldest play: with four copies the fifth start
  // ends the first, and with one copy each start replaces the last.
  if (s.Channels[c]) audio_.ChannelStop(s.Channels[c]);
  s.Channels[c] = audio_.SamplePlay(s.Samples[c], 0, plat::kDefaultFreq, EffectsVolume(), 0, 0);
  s.LastPlayFrame = FrameCount;
  s.NextCopy = (s.NextCopy + 1) % s.Copies;
}

void TSoundDepot::StopSample(int32_t index) {
  if (!CanPlaySample(index)) return;
  TSampleSlot& s = Slots[index];
  // With a single copy NextCopy stays 0, so this is the channel last started. It is a reference,
  // so zeroing it clears the slot's own handle.
  plat::AudioHandle& ch = s.Channels[s.NextCopy];
  if (ch) audio_.ChannelStop(ch);
  ch = 0;
}

// Mode 0 stops the current track and starts the new one even if it is the same; mode 1 does
// nothing when index is already CurrentMusic; other modes start without stopping anything.
void TSoundDepot::PlayMusic(int32_t index, uint8_t mode, bool loop) {
  if (!Options.SoundEnabled) return;
  TSampleSlot* s = Slot(index);
  if (!s) return;
  if (mode == 0) {
    StopMusic();
  } else if (mode == 1) {
    if (index == CurrentMusic) return;
    StopMusic();
  }
  MusicSample = s->Samples[0];
  int32_t volume = MusicVolume();
  plat::SampleInfo info;
  // The info is read first so that writing it back changes the volume alone.
  if (audio_.SampleGetInfo(MusicSample, info)) {
    info.Volume = volume;
    audio_.SampleSetInfo(MusicSample, info);
  }
  MusicChannel = audio_.SamplePlay(MusicSample, 0, plat::kDefaultFreq, volume, 0, loop ? plat::kLoopDefault : 0);
  CurrentMusic = index;
  // A track that was loaded but no longer plays (its file changed or went away) is named once.
  if (!MusicChannel && MusicSample && !s->PlayFailLogged) {
    // A zero MusicSample does not get here, since its failure was already logged at loading.
    s->PlayFailLogged = true;
    const std::string why = plat::AudioErrorText(audio_.ErrorGetCode());
    LogLine("TSoundDepot.PlayMusic: can't play file \"" + s->Path + "\"" + (why.empty() ? "" : ": " + why));
  }
}

void TSoundDepot::StopMusic() {
  if (!Options.SoundEnabled) return;
  // The handle is dropped only when the stop succeeds.
  if (audio_.ChannelStop(MusicChannel)) MusicChannel = 0;
}

// Loops use copy 0 and neither check nor update the play interval. StopLoop and IsLoopPlaying look
// at the same channel, which PlaySample also uses when its turn reaches copy 0.
void TSoundDepot::PlayLoop(int32_t index) {
  if (!Options.SoundEnabled) return;
  TSampleSlot* s = Slot(index);
  if (!s) return;
  if (s->Channels[0]) audio_.ChannelStop(s->Channels[0]);
  s->Channels[0] = audio_.SamplePlay(s->Samples[0], 0, plat::kDefaultFreq, EffectsVolume(), 0, plat::kLoopDefault);
}

void TSoundDepot::StopLoop(int32_t index) {
  if (!Options.SoundEnabled) return;
  TSampleSlot* s = Slot(index);
  if (!s) return;
  if (s->Channels[0]) audio_.ChannelStop(s->Channels[0]);
  // The zero lets IsLoopPlaying answer false without asking the audio layer.
  s->Channels[0] = 0;
}

bool TSoundDepot::IsLoopPlaying(int32_t index) {
  TSampleSlot* s = Slot(index);
  if (!s || !s->Channels[0]) return false;  // no channel: stopped
  return audio_.ChannelIsActive(s->Channels[0]) == plat::CHANNEL_PLAYING;
}

// Changes the current music channel alone; effect loops keep the volume they were started with.
void TSoundDepot::UpdateMusicVolume() {
  if (!Options.SoundEnabled) return;
  audio_.ChannelSetAttributes(MusicChannel, plat::kDefaultFreq, MusicVolume(), plat::kDefaultPan);
}

void TSoundDepot::PauseSound() {
  if (!Options.SoundEnabled) return;
  audio_.Pause();
}

void TSoundDepot::ResumeSound() {
  if (!Options.SoundEnabled) return;
  audio_.Start();
}

void TSoundDepot::SetMusicVolume(int32_t music, float factor) {
  if (!Options.SoundEnabled) return;
  if (music < 0 || music >= kMusicSlotCount) return;
  plat::AudioHandle m = Musics[music];
  // Counts the module's channels by probing until -1: if channels 0 to 7 answer and 8 gives -1,
  // count is 8.
  uint32_t count = 0;
  while (count < kMaxModChannels && audio_.MusicGetChannelVol(m, count) != -1) ++count;
  int32_t volume = VolumePercent(factor, musicVolume_);
  for (uint32_t ch = 0; ch < count; ++ch) audio_.MusicSetChannelVol(m, ch, volume);
}

void TSoundDepot::SetAllMusicVolume(float factor) {
  if (!Options.SoundEnabled) return;
  for (int32_t i = 0; i < kMusicSlotCount; ++i)
    if (Musics[i]) SetMusicVolume(i, factor);
}

}  // namespace selv
