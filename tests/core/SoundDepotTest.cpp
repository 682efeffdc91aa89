#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uSound.h"
#include "platform/win/Sys.h"
#include "tests/core/FakeAudio.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using testsupport::TempDataDir;
using Calls = std::vector<std::string>;

namespace {

Calls operator+(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SoundDepotTest : public ::testing::Test {
 protected:
  TempDataDir dir;
  FakeAudio fake;
  float soundVolume = 0.75f;
  float musicVolume = 0.5f;
  std::vector<std::string> boxes;
  std::unique_ptr<TSoundDepot> depot;

  void SetUp() override {
    Options.SoundEnabled = 1;
    plat::SetMessageBoxHook([this](const std::string&, const std::string& text, plat::BoxIcon) {
      boxes.push_back(text);
      return plat::BoxAnswer::Ok;
    });
  }
  void TearDown() override {
    depot.reset();
    plat::SetMessageBoxHook(nullptr);
    Options.SoundEnabled = 0;
  }
  // Every sample listed as "<name>.wav" with a file of size 10 + table row.
  void WriteAllSamples() {
    std::string list = "; samples\r\n";
    for (int r = 0; r < kSampleRowCount; ++r) {
      list += std::string(SampleTable[r].Name) + ".wav  effect\r\n";
      dir.Write(std::string("Sound/Snd/") + SampleTable[r].Name + ".wav", std::string(10 + r, 'x'));
    }
    dir.Write("Sound/Snd/descr.txt", list);
    dir.Write("Sound/Mus/descr.txt", "");
  }
  void Make() {
    depot = std::make_unique<TSoundDepot>(soundVolume, musicVolume, fake);
    fake.Take();
  }
  std::string Log() { return dir.Exists("Error.log") ? dir.Read("Error.log") : ""; }
};

}  // namespace

TEST(SoundVolume, TruncatedInExtendedPrecision) {
  struct Case {
    float factor, volume;
    int32_t percent;
  } cases[] = {{1, 0.75f, 75}, {1, 0.7f, 69}, {1, 0.0f, 0},   {1, 1.0f, 100}, {1, 0.29f, 28},
               {1, 0.5f, 50},  {0.5f, 0.5f, 25}, {1, -0.5f, 0}, {1, 3.0f, 100}, {1, std::nanf(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(VolumePercent(c.factor, c.volume), c.percent) << c.volume;
}

TEST_F(SoundDepotTest, StartUpLoadsEveryListedCopy) {
  WriteAllSamples();
  // Other letter case and an extension still match; a listed but missing file is reported.
  dir.Write("Sound/Snd/descr.txt",
            "// list\r\n  BUTTON1.WAV first button\r\nbutton2.ogg\r\nStartLevel_FallDown.wav  falls\r\nNo.wav\r\n"
            "Music_Menu.wav\r\n");
  std::filesystem::remove(dir.Path() + "/Sound/Snd/No.wav");
  depot = std::make_unique<TSoundDepot>(soundVolume, musicVolume, fake);
  Calls c = fake.Take();
  ASSERT_GE(c.size(), 4u);
  EXPECT_EQ(Calls(c.begin(), c.begin() + 4), (Calls{"GetVersion", "Free", "Init(-1,44100,34)", "Start"}));
  EXPECT_EQ(Calls(c.begin() + 4, c.end()), (Calls{"SampleLoad(0,10,3,131076)=1",   // Button1
                                                   "SampleLoad(0,23,3,131076)=2",   // StartLevel_FallDown, 4 copies
                                                   "SampleLoad(0,23,3,131076)=3", "SampleLoad(0,23,3,131076)=4",
                                                   "SampleLoad(0,23,3,131076)=5",
                                                   "SampleLoad(0,41,3,131076)=6"}));  // Music_Menu
  EXPECT_EQ(depot->SampleFiles[0], "BUTTON1.WAV");
  const TSampleSlot& s = depot->Slots[SampleIndex(TSample::StartLevel_FallDown)];
  EXPECT_EQ(s.Copies, 4);
  EXPECT_EQ(s.NextCopy, 3);
  EXPECT_EQ(s.LastPlayFrame, -5);
  EXPECT_EQ(s.Size, 23);
  EXPECT_EQ(depot->Slots[SampleIndex(TSample::Button2)].Copies, 0);  // button2.ogg: no Button2 file on disk
  std::string log = Log();
  EXPECT_NE(log.find("TSoundDepot.InitSample : file doesn't exists \"" + SoundSndDir + "\\button2.ogg\"\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("TSoundDepot.InitSample : file doesn't exists \"" + SoundSndDir + "\\No.wav\"\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("TSoundDepot.InitSamples: Can't find Sample \"Bonus\"\r\n"), std::string::npos);
  EXPECT_EQ(log.find("Can't find Sample \"Button1\""), std::string::npos);
  EXPECT_EQ(log.find("InitMusics"), std::string::npos);

  depot.reset();
  c = fake.Take();
  EXPECT_EQ(std::count_if(c.begin(), c.end(), [](const std::string& x) { return x.rfind("SampleFree", 0) == 0; }), 6);
  EXPECT_EQ(c.back(), "Free");
  EXPECT_EQ(SoundDepot, nullptr);
}

TEST_F(SoundDepotTest, MissingListsAreLoggedRowByRow) {
  Make();
  std::vector<std::string> lines;
  std::string log = Log();
  for (size_t i = 0, j; (j = log.find("\r\n", i)) != std::string::npos; i = j + 2) lines.push_back(log.substr(i, j - i));
  ASSERT_EQ(lines.size(), 41u);
  EXPECT_EQ(lines[0], "TSoundDepot.InitSamples: File not exists: \"" + SoundSndDir + "\\descr.txt\"");
  EXPECT_EQ(lines[1], "TSoundDepot.InitSamples: Can't find Sample \"Button1\"");
  EXPECT_EQ(lines[9], "TSoundDepot.InitSamples: Can't find Sample \"TrackBarMove\"");  // before Typing
  EXPECT_EQ(lines[10], "TSoundDepot.InitSamples: Can't find Sample \"Typing\"");
  EXPECT_EQ(lines[39], "TSoundDepot.InitSamples: Can't find Sample \"Music_Game31\"");
  EXPECT_EQ(lines[40], "TSoundDepot.InitMusics: File not exists: \"" + SoundMusDir + "\\descr.txt\"");
  // Nothing loaded: every operation leaves the layer alone or fails quietly.
  depot->PlaySample(TSample::Button1);
  depot->StopSample(TSample::StartLevel_FallDown);
  EXPECT_EQ(fake.Take(), Calls{});
  depot->PlayLoop(TSample::Scores);
  depot->PlayMusic(TSample::Music_Menu, 1, true);
  EXPECT_EQ(fake.Take(), (Calls{"SamplePlay(0,0,-1,75,0,-1)=0", "ChannelStop(0)", "SampleGetInfo(0)",
                                "SamplePlay(0,0,-1,50,0,-1)=0"}));
  EXPECT_FALSE(depot->IsLoopPlaying(TSample::Scores));
}

// A list that leaves samples out, or names music that is not there, is named in the log.
TEST_F(SoundDepotTest, DamagedListsAreNamed) {
  WriteAllSamples();
  Make();
  EXPECT_EQ(Log().find("not listed"), std::string::npos);
  EXPECT_EQ(Log().find("Listed file"), std::string::npos);
  depot.reset();
  dir.Write("Sound/Snd/descr.txt", "Button1.wav\r\nBonus.wav\r\n");
  dir.Write("Sound/Mus/descr.txt", "; none\r\nGone.xm\r\n");
  Make();
  EXPECT_NE(Log().find("TSoundDepot.InitSamples: 37 samples not listed in \"" + SoundSndDir + "\\descr.txt\"\r\n"),
            std::string::npos);
  EXPECT_NE(Log().find("TSoundDepot.InitMusics: Listed file doesn't exist \"" + SoundMusDir + "\\Gone.xm\" in \"" +
                       SoundMusDir + "\\descr.txt\"\r\n"),
            std::string::npos);
}

TEST_F(SoundDepotTest, FailedStartOrWrongVersion) {
  fake.initOk = false;
  fake.initError = plat::AUDIO_ERROR_DRIVER;
  WriteAllSamples();
  Make();
  EXPECT_EQ(Options.SoundEnabled, 0);
  EXPECT_EQ(Log(),
            "Can't initialize digital sound system\r\ncan't find a free sound driver\r\n"
            "Verify flag \"Sound Enabled\" in Gorvandel options\r\n");
  depot->PlaySample(TSample::Button1);
  depot->PlayMusic(TSample::Music_Map, 0, true);
  depot->PauseSound();
  EXPECT_EQ(fake.Take(), Calls{});
  depot.reset();

  Options.SoundEnabled = 1;
  boxes.clear();
  fake.version = 1u | (7u << 16);
  std::filesystem::remove(dir.Path() + "/Error.log");
  Make();
  EXPECT_EQ(boxes, (std::vector<std::string>{"BASS version 1.8 was not loaded"}));
  EXPECT_EQ(Options.SoundEnabled, 1);
  EXPECT_EQ(depot->Slots[SampleIndex(TSample::Button1)].Copies, 0);
  EXPECT_EQ(Log(), "");
}

TEST_F(SoundDepotTest, SoundDisabledReadsNothingAndDoesNothing) {
  Options.SoundEnabled = 0;
  dir.Write("Sound/Snd/descr.txt", "Unknown.wav\r\n");  // would log its rows if it were read
  depot = std::make_unique<TSoundDepot>(soundVolume, musicVolume, fake);
  depot->PlaySample(TSample::Button1);
  depot->StopSample(TSample::Button1);
  depot->PlayMusic(TSample::Music_Menu, 0, true);
  depot->StopMusic();
  depot->PlayLoop(TSample::Scores);
  depot->StopLoop(TSample::Scores);
  depot->UpdateMusicVolume();
  depot->PauseSound();
  depot->ResumeSound();
  depot->SetAllMusicVolume(1);
  EXPECT_FALSE(depot->IsLoopPlaying(TSample::Scores));
  EXPECT_FALSE(depot->CanPlaySample(TSample::Button1));
  depot.reset();
  EXPECT_EQ(fake.Take(), (Calls{"GetVersion", "Free"}));  // the version test and the release at the end
  EXPECT_EQ(Log(), "");
}

TEST_F(SoundDepotTest, CopiesTakeTurnsAfterTheMinimumInterval) {
  WriteAllSamples();
  Make();
  // Slot 14: four copies (samples 14..17), at least 5 frames apart; the first play uses the last copy.
  depot->PlaySample(TSample::StartLevel_FallDown);
  depot->PlaySample(TSample::StartLevel_FallDown);  // same frame: dropped
  depot->FrameCount += 4;
  depot->PlaySample(TSample::StartLevel_FallDown);  // 4 frames later: dropped
  depot->FrameCount += 1;
  depot->PlaySample(TSample::StartLevel_FallDown);
  depot->FrameCount += 5;
  depot->StopSample(TSample::StartLevel_FallDown);  // stops the copy that plays next (copy 1, never played)
  depot->PlaySample(TSample::StartLevel_FallDown);
  EXPECT_EQ(fake.Take(), (Calls{"SamplePlay(17,0,-1,75,0,0)=101", "SamplePlay(14,0,-1,75,0,0)=102",
                                "SamplePlay(15,0,-1,75,0,0)=103"}));
  for (int i = 0; i < 3; ++i) depot->FrameCount += 5, depot->PlaySample(TSample::StartLevel_FallDown);
  EXPECT_EQ(fake.Take(), (Calls{"SamplePlay(16,0,-1,75,0,0)=104", "ChannelStop(101)", "SamplePlay(17,0,-1,75,0,0)=105",
                                "ChannelStop(102)", "SamplePlay(14,0,-1,75,0,0)=106"}));
  depot->FrameCount += 5;
  depot->StopSample(TSample::StartLevel_FallDown);  // copy 1 played on 103
  EXPECT_EQ(fake.Take(), (Calls{"ChannelStop(103)"}));

  // One copy, no interval: every frame restarts it; volume read at every call.
  depot->PlaySample(TSample::Button1);
  depot->FrameCount += 1;
  soundVolume = 0.7f;
  depot->PlaySample(TSample::Button1);
  depot->StopSample(TSample::Button1);
  EXPECT_EQ(fake.Take(), (Calls{"SamplePlay(1,0,-1,75,0,0)=107", "ChannelStop(107)", "SamplePlay(1,0,-1,69,0,0)=108",
                                "ChannelStop(108)"}));
}

TEST_F(SoundDepotTest, MusicModes) {
  WriteAllSamples();
  Make();
  // Music_Map is slot 33; its only copy is sample 46 (slots 14, 16, 19, 20, 21, 22 hold 13 extra copies).
  const plat::AudioHandle map = depot->Slots[SampleIndex(TSample::Music_Map)].Samples[0];
  ASSERT_EQ(map, 46u);
  auto start = [&](plat::AudioHandle s, int vol, int loop, int ch) {
    return Calls{"SampleGetInfo(" + std::to_string(s) + ")", "SampleSetInfo(" + std::to_string(s) + ",vol " + std::to_string(vol) + ")",
                 "SamplePlay(" + std::to_string(s) + ",0,-1," + std::to_string(vol) + ",0," + std::to_string(loop) + ")=" + std::to_string(ch)};
  };
  depot->PlayMusic(TSample::Music_Map, 1, true);
  EXPECT_EQ(fake.Take(), (Calls{"ChannelStop(0)"} + start(map, 50, -1, 101)));
  depot->PlayMusic(TSample::Music_Map, 1, true);  // the same track: keeps playing
  EXPECT_EQ(fake.Take(), Calls{});
  depot->PlayMusic(TSample::Music_Map, 0, true);  // restarts
  EXPECT_EQ(fake.Take(), (Calls{"ChannelStop(101)"} + start(map, 50, -1, 102)));
  EXPECT_EQ(depot->MusicChannel, 102u);
  depot->StopMusic();
  EXPECT_EQ(depot->MusicChannel, 0u);
  EXPECT_EQ(depot->CurrentMusic, 33);
  depot->PlayMusic(TSample::Music_Map, 1, true);  // after a stop the same index still does nothing
  fake.Take();
  EXPECT_EQ(depot->MusicChannel, 0u);
  musicVolume = 0.7f;
  depot->PlayMusic(TSample::EndLevel_GameWin1, 1, false);  // a jingle, once
  plat::AudioHandle win1 = depot->Slots[SampleIndex(TSample::EndLevel_GameWin1)].Samples[0];
  EXPECT_EQ(fake.Take(), (Calls{"ChannelStop(0)"} + start(win1, 69, 0, 103)));
  depot->PlayMusic(TSample::Music_Menu, 2, true);  // any other mode starts without stopping
  plat::AudioHandle menu = depot->Slots[SampleIndex(TSample::Music_Menu)].Samples[0];
  EXPECT_EQ(fake.Take(), start(menu, 69, -1, 104));
  EXPECT_EQ(depot->CurrentMusic, 32);
  musicVolume = 0.25f;
  depot->UpdateMusicVolume();
  EXPECT_EQ(fake.Take(), (Calls{"ChannelSetAttributes(104,-1,25,-101)"}));
}

TEST_F(SoundDepotTest, LoopsPauseAndModuleVolumes) {
  WriteAllSamples();
  Make();
  const plat::AudioHandle scores = depot->Slots[SampleIndex(TSample::Scores)].Samples[0];
  depot->PlayLoop(TSample::Scores);
  depot->PlayLoop(TSample::Scores);
  EXPECT_EQ(fake.Take(), (Calls{"SamplePlay(" + std::to_string(scores) + ",0,-1,75,0,-1)=101", "ChannelStop(101)",
                                "SamplePlay(" + std::to_string(scores) + ",0,-1,75,0,-1)=102"}));
  struct Case {
    int32_t state;
    bool playing;
  } cases[] = {{plat::CHANNEL_PLAYING, true}, {plat::CHANNEL_STOPPED, false}, {plat::CHANNEL_PAUSED, false},
               {plat::CHANNEL_STALLED, false}};
  for (const Case& c : cases) {
    fake.active[102] = c.state;
    EXPECT_EQ(depot->IsLoopPlaying(TSample::Scores), c.playing) << c.state;
  }
  fake.Take();
  depot->StopLoop(TSample::Scores);
  EXPECT_FALSE(depot->IsLoopPlaying(TSample::Scores));
  EXPECT_EQ(fake.Take(), (Calls{"ChannelStop(102)"}));

  depot->PauseSound();
  depot->ResumeSound();
  EXPECT_EQ(fake.Take(), (Calls{"Pause", "Start"}));

  // A module music's channels are counted until the layer answers -1, then all set.
  depot->Musics[2] = 777;
  fake.modChannels[777] = 2;
  depot->SetAllMusicVolume(0.5f);
  EXPECT_EQ(fake.Take(), (Calls{"MusicGetChannelVol(777,0)", "MusicGetChannelVol(777,1)", "MusicGetChannelVol(777,2)",
                                "MusicSetChannelVol(777,0,25)", "MusicSetChannelVol(777,1,25)"}));
  depot.reset();
  Calls c = fake.Take();
  EXPECT_NE(std::find(c.begin(), c.end(), "MusicFree(777)"), c.end());
}

namespace {

// A 16-bit mono PCM WAV at 22050 Hz of amplitude x sin(i x step) over its samples i.
std::string ToneWav(int ms, double amplitude, double step) {
  const int n = 22050 * ms / 1000;
  std::string pcm;
  for (int i = 0; i < n; ++i) {
    auto s = int16_t(std::lround(amplitude * std::sin(i * step)));
    pcm += char(s & 0xFF), pcm += char((s >> 8) & 0xFF);
  }
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
  return "RIFF" + u32(36 + uint32_t(pcm.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(22050) +
         u32(44100) + u16(2) + u16(16) + "data" + u32(uint32_t(pcm.size())) + pcm;
}

}  // namespace

TEST_F(SoundDepotTest, PlaysThroughTheMixerLayer) {
  // Two real WAV files: a short effect and a loop.
  auto wav = [](int ms) { return ToneWav(ms, 8000, 0.1); };
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  dir.Write("Sound/Snd/descr.txt", "Button1.wav\r\nScores.wav\r\nMusic_Map.wav\r\nBonus.wav\r\n");
  dir.Write("Sound/Snd/Bonus.wav", wav(30).substr(0, 50));  // cut: more data declared than present
  dir.Write("Sound/Snd/Button1.wav", wav(30));
  dir.Write("Sound/Snd/Scores.wav", wav(100));
  dir.Write("Sound/Snd/Music_Map.wav", wav(200));
  dir.Write("Sound/Mus/descr.txt", "");
  depot = std::make_unique<TSoundDepot>(soundVolume, musicVolume);
  ASSERT_EQ(Options.SoundEnabled, 1) << Log();
  EXPECT_NE(Log().find("TSoundDepot.InitSample : can't decode file \"" + SoundSndDir + "\\Bonus.wav\""),
            std::string::npos);
  EXPECT_EQ(Log().find("can't decode file \"" + SoundSndDir + "\\Button1.wav"), std::string::npos);
  depot->PlaySample(TSample::Bonus);  // the silent sample plays nothing
  depot->PlaySample(TSample::Button1);
  depot->PlayLoop(TSample::Scores);
  depot->PlayMusic(TSample::Music_Map, 1, true);
  plat::AudioHandle music = depot->MusicChannel;
  ASSERT_NE(music, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(depot->IsLoopPlaying(TSample::Scores));  // longer than the sample: it loops
  EXPECT_EQ(plat::MixerAudio().ChannelIsActive(depot->Slots[SampleIndex(TSample::Button1)].Channels[0]), plat::CHANNEL_STOPPED);
  EXPECT_EQ(plat::MixerAudio().ChannelIsActive(music), plat::CHANNEL_PLAYING);
  depot->PlayMusic(TSample::Music_Map, 1, true);
  EXPECT_EQ(depot->MusicChannel, music);
  depot->PauseSound();
  depot->ResumeSound();
  depot->StopLoop(TSample::Scores);
  EXPECT_FALSE(depot->IsLoopPlaying(TSample::Scores));
  depot->StopMusic();
  EXPECT_EQ(depot->MusicChannel, 0u);
  EXPECT_EQ(plat::MixerAudio().ChannelIsActive(music), plat::CHANNEL_STOPPED);
  depot.reset();
  EXPECT_FALSE(plat::MixerAudio().Free());  // the depot released the layer
}


// The depot's sound volume scales what reaches the output: played through SDL's disk driver, a
// sample at 0.5 and at 0.25 peaks at that share of the same sample at 1.
TEST_F(SoundDepotTest, SoundVolumeScalesTheSamplesHeard) {
  dir.Write("Sound/Snd/descr.txt", "Button1.wav\r\n");
  dir.Write("Sound/Snd/Button1.wav", ToneWav(250, 16383, 2 * M_PI * 440.0 / 22050));
  dir.Write("Sound/Mus/descr.txt", "");
  const std::string out = dir.Path() + "/out.raw";
  auto peakAt = [&](float volume) {
    std::filesystem::remove(out);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    soundVolume = volume;
    depot = std::make_unique<TSoundDepot>(soundVolume, musicVolume);
    EXPECT_EQ(Options.SoundEnabled, 1) << Log();
    depot->PlaySample(TSample::Button1);
    const plat::AudioHandle ch = depot->Slots[SampleIndex(TSample::Button1)].Channels[0];
    EXPECT_NE(ch, 0u);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (plat::MixerAudio().ChannelIsActive(ch) != plat::CHANNEL_STOPPED && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(plat::MixerAudio().ChannelIsActive(ch), plat::CHANNEL_STOPPED);
    depot.reset();  // closes the device: the file is whole
    testsupport::RestoreEnv("SDL_AUDIODRIVER");
    testsupport::RestoreEnv("SDL_DISKAUDIOFILE");
    std::ifstream f(out, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int peak = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
      peak = std::max(peak, std::abs(int(int16_t(uint8_t(raw[i]) | (uint8_t(raw[i + 1]) << 8)))));
    return peak;
  };
  const int full = peakAt(1.0f);
  ASSERT_GT(full, 15000);  // the tone's own peak, about 16383
  for (float volume : {0.5f, 0.25f}) {
    SCOPED_TRACE(volume);
    const int peak = peakAt(volume);
    std::printf("peak at %.2f: %d of %d\n", volume, peak, full);
    EXPECT_NEAR(peak / double(full), volume, 0.01 * volume);
  }
}

// A music loop streams from its file: one that can no longer be read (removed since the start) is
// named in one log line, however often it is asked for, and the other tracks still play.
TEST_F(SoundDepotTest, AMusicLoopThatCanNoLongerBeReadIsNamedOnce) {
  auto wav = [](int ms) { return ToneWav(ms, 8000, 0.1); };
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  dir.Write("Sound/Snd/descr.txt", "Music_Map.wav\r\nMusic_Menu.wav\r\n");
  dir.Write("Sound/Snd/Music_Map.wav", wav(7000));
  dir.Write("Sound/Snd/Music_Menu.wav", wav(7000));
  dir.Write("Sound/Mus/descr.txt", "");
  depot = std::make_unique<TSoundDepot>(soundVolume, musicVolume);
  ASSERT_EQ(Options.SoundEnabled, 1) << Log();
  std::filesystem::remove(dir.Path() + "/Sound/Snd/Music_Menu.wav");
  const std::string file = SoundSndDir + "\\Music_Menu.wav";
  for (int round = 0; round < 2; ++round) {
    depot->PlayMusic(TSample::Music_Map, 1, true);
    EXPECT_NE(depot->MusicChannel, 0u);
    EXPECT_EQ(plat::MixerAudio().ChannelIsActive(depot->MusicChannel), plat::CHANNEL_PLAYING);
    depot->PlayMusic(TSample::Music_Menu, 1, true);
    EXPECT_EQ(depot->MusicChannel, 0u);
  }
  const std::string log = Log();
  const std::string line = "TSoundDepot.PlayMusic: can't play file \"" + file + "\": ";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << log;
  depot.reset();
}

// A streamed sound whose file stopped short as it played is named once a slot, with the reason;
// a fault of a sample no slot holds (freed since) says nothing. The music loop cut while it
// streams through the mixer layer is the case the player meets.
TEST_F(SoundDepotTest, AStreamThatStopsShortIsNamedOnceWithTheReason) {
  dir.Write("Sound/Snd/descr.txt", "Music_Map.wav\r\nMusic_Menu.wav\r\n");
  dir.Write("Sound/Snd/Music_Map.wav", std::string(12, 'x'));
  dir.Write("Sound/Snd/Music_Menu.wav", std::string(13, 'x'));
  dir.Write("Sound/Mus/descr.txt", "");
  Make();
  const plat::AudioHandle map = depot->Slots[SampleIndex(TSample::Music_Map)].Samples[0];
  const plat::AudioHandle menu = depot->Slots[SampleIndex(TSample::Music_Menu)].Samples[0];
  ASSERT_NE(map, 0u);
  ASSERT_NE(menu, 0u);
  fake.streamFaults = {{map, 0}, {map, EIO}, {menu, EIO}, {999, 0}};
  const size_t before = Log().size();
  depot->Update();
  EXPECT_EQ(Log().substr(before), "TSoundDepot.Update: can't stream file \"" + SoundSndDir +
                       "\\Music_Map.wav\": the file is shorter than its header says\r\n"
                       "TSoundDepot.Update: can't stream file \"" + SoundSndDir + "\\Music_Menu.wav\": " +
                       std::strerror(EIO) + "\r\n");
  EXPECT_EQ(fake.Take(), Calls{});
}

TEST_F(SoundDepotTest, AMusicLoopCutWhileItStreamsIsNamedOnce) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  dir.Write("Sound/Snd/descr.txt", "Music_Map.wav\r\n");
  dir.Write("Sound/Snd/Music_Map.wav", ToneWav(7000, 8000, 0.1));  // long enough to be streamed
  dir.Write("Sound/Mus/descr.txt", "");
  depot = std::make_unique<TSoundDepot>(soundVolume, musicVolume);
  ASSERT_EQ(Options.SoundEnabled, 1) << Log();
  depot->PlayMusic(TSample::Music_Map, 1, true);
  ASSERT_NE(depot->MusicChannel, 0u);
  std::filesystem::resize_file(dir.Path() + "/Sound/Snd/Music_Map.wav", 44);
  const std::string line =
      "TSoundDepot.Update: can't stream file \"" + SoundSndDir + "\\Music_Map.wav\": the file is shorter than its header says";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (Log().find(line) == std::string::npos && std::chrono::steady_clock::now() < end) {
    depot->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (int i = 0; i < 20; ++i) depot->Update();
  const std::string log = Log();
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << log;
  EXPECT_EQ(plat::MixerAudio().ChannelIsActive(depot->MusicChannel), plat::CHANNEL_STOPPED);
  depot.reset();
}

// A music track too large to be read whole (7 minutes of 16-bit stereo at 44.1 kHz, over the
// sound file limit) is checked by its header and streamed from its file: it plays, and a second
// long loop plays beside it. One whose header declares more sound than the file holds is named at
// the start and stays silent.
TEST_F(SoundDepotTest, ATrackOverTheSoundLimitIsCheckedByItsHeaderAndPlays) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const uint32_t sevenMinutes = 44100u * 4 * 420;
  auto track = [&](const std::string& name, uint64_t fileSize) {
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string path = "Sound/Snd/" + name;
    dir.Write(path, "RIFF" + u32(36 + sevenMinutes) + "WAVEfmt " + u32(16) + u16(1) + u16(2) + u32(44100) +
                        u32(44100 * 4) + u16(4) + u16(16) + "data" + u32(sevenMinutes));
    std::filesystem::resize_file(dir.Path() + "/" + path, fileSize);  // silence, held sparse
  };
  track("Music_Menu.wav", 44 + uint64_t(sevenMinutes));
  track("Music_Game10.wav", 44 + uint64_t(sevenMinutes) / 2);
  ASSERT_GT(sevenMinutes, kSoundFileLimit);
  dir.Write("Sound/Snd/Music_Map.wav", ToneWav(7000, 8000, 0.1));
  dir.Write("Sound/Snd/descr.txt", "Music_Menu.wav\r\nMusic_Game10.wav\r\nMusic_Map.wav\r\n");
  dir.Write("Sound/Mus/descr.txt", "");
  depot = std::make_unique<TSoundDepot>(soundVolume, musicVolume);
  ASSERT_EQ(Options.SoundEnabled, 1) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("TSoundDepot.InitSample : can't decode file \"" + SoundSndDir +
                     "\\Music_Game10.wav\": unsupported file format"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Music_Menu"), std::string::npos) << log;
  plat::SampleInfo info;
  ASSERT_TRUE(plat::MixerAudio().SampleGetInfo(depot->Slots[SampleIndex(TSample::Music_Menu)].Samples[0], info));
  EXPECT_EQ(info.Length, sevenMinutes / 2) << "reckoned from the header, mono at the output rate";
  depot->PlayMusic(TSample::Music_Menu, 1, true);
  const plat::AudioHandle menu = depot->MusicChannel;
  ASSERT_NE(menu, 0u);
  depot->PlayLoop(TSample::Music_Map);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(plat::MixerAudio().ChannelIsActive(menu), plat::CHANNEL_PLAYING);
  EXPECT_TRUE(depot->IsLoopPlaying(TSample::Music_Map));
  depot->PlayMusic(TSample::Music_Game10, 1, true);
  EXPECT_EQ(depot->MusicChannel, 0u);
  EXPECT_TRUE(depot->IsLoopPlaying(TSample::Music_Map));
  depot.reset();
}

// A wave of more channels than the mixer makes its output from gives one reason, whether it is read
// whole (small, or long and read again from its file) or, over the sound file limit, streamed from
// its file; one of more channels than any wave reader takes is no sound wave at all, at every size.
TEST_F(SoundDepotTest, AWaveOfTooManyChannelsGivesOneReasonAtEverySize) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const struct {
    uint32_t channels;
    const char* reason;  // "" for none: it loads
  } kinds[] = {{8, ""}, {9, "unsupported sample format"}, {255, "unsupported sample format"},
               {256, "unsupported file format"}};
  const uint64_t sizes[] = {4096, 1u << 20, kSoundFileLimit + (1u << 20)};
  for (const auto& k : kinds) {
    for (const uint64_t size : sizes) {
      SCOPED_TRACE(std::to_string(k.channels) + " channels, " + std::to_string(size) + " bytes");
      auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
      auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
      const uint32_t align = k.channels * 2, data = static_cast<uint32_t>((size - 44) / align * align);
      dir.Write("Sound/Snd/Music_Menu.wav", "RIFF" + u32(36 + data) + "WAVEfmt " + u32(16) + u16(1) + u16(k.channels) +
                                                u32(22050) + u32(22050 * align) + u16(align) + u16(16) + "data" + u32(data));
      std::filesystem::resize_file(dir.Path() + "/Sound/Snd/Music_Menu.wav", 44 + data);  // silence, held sparse
      dir.Write("Sound/Snd/descr.txt", "Music_Menu.wav\r\n");
      dir.Write("Sound/Mus/descr.txt", "");
      std::filesystem::remove(dir.Path() + "/Error.log");
      depot = std::make_unique<TSoundDepot>(soundVolume, musicVolume);
      ASSERT_EQ(Options.SoundEnabled, 1) << Log();
      const std::string line = "TSoundDepot.InitSample : can't decode file \"" + SoundSndDir + "\\Music_Menu.wav\"";
      if (*k.reason)
        EXPECT_NE(Log().find(line + ": " + k.reason + "\r\n"), std::string::npos) << Log();
      else
        EXPECT_EQ(Log().find(line), std::string::npos) << Log();
      depot.reset();
    }
  }
}
