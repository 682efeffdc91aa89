#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <stdlib.h>
#include <sys/stat.h>

#include "platform/audio/Audio.h"

using namespace plat;

namespace {

// A 16-bit mono PCM WAV image of a sine tone.
std::string ToneWav(int ms, int rate = 22050, double amplitude = 0.5) {
  int n = rate * ms / 1000;
  std::string pcm;
  for (int i = 0; i < n; ++i) {
    auto s = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440.0 * i / rate)));
    pcm += static_cast<char>(s & 0xFF);
    pcm += static_cast<char>((s >> 8) & 0xFF);
  }
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
  return "RIFF" + u32(36 + uint32_t(pcm.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
         u32(rate * 2) + u16(2) + u16(16) + "data" + u32(uint32_t(pcm.size())) + pcm;
}

// Polls until pred holds or the time is up.
bool Within(int ms, const std::function<bool()>& pred) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

// Plays through SDL's disk driver into the file out: play() loads and starts what is to be heard and
// answers its channel. Answers the bytes written (16-bit mono at 22050 Hz) once the channel stopped.
std::string PlayedOnDisk(IAudio& a, const std::string& out, const std::function<AudioHandle()>& play) {
  std::filesystem::remove(out);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  if (a.Init(-1, 22050, AUDIO_INIT_MONO)) {
    const AudioHandle ch = play();
    EXPECT_NE(ch, 0u);
    EXPECT_TRUE(a.Start());
    EXPECT_TRUE(Within(3000, [&] { return a.ChannelIsActive(ch) == CHANNEL_STOPPED; }));
    // A channel stops once the mixer has taken its last samples; the device writes them out with
    // its next buffer. Two more buffers written hold them.
    auto written = [&] {
      std::error_code e;
      const uintmax_t n = std::filesystem::file_size(out, e);
      return e ? uintmax_t{0} : n;
    };
    uintmax_t seen = written();
    int grew = 0;
    EXPECT_TRUE(Within(3000, [&] {
      const uintmax_t n = written();
      if (n > seen) seen = n, ++grew;
      return grew >= 2;
    }));
    a.Free();
  } else {
    ADD_FAILURE() << "Init: " << a.ErrorGetCode();
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("SDL_DISKAUDIOFILE");
  std::ifstream f(out, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The largest magnitude of the 16-bit samples.
int Peak(const std::string& raw) {
  int peak = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2)
    peak = std::max(peak, std::abs(int(int16_t(uint8_t(raw[i]) | (uint8_t(raw[i + 1]) << 8)))));
  return peak;
}

class MixerAudioTest : public ::testing::Test {
 protected:
  IAudio& a = MixerAudio();
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(a.Init(-1, 44100, AUDIO_INIT_MONO | AUDIO_INIT_KEEP_VOLUME)) << a.ErrorGetCode();
    ASSERT_TRUE(a.Start());
  }
  void TearDown() override { a.Free(); }
  AudioHandle Load(const std::string& wav, uint32_t max, uint32_t flags) {
    return a.SampleLoad(wav.data(), 0, uint32_t(wav.size()), max, flags);
  }
};

}  // namespace

TEST(AudioErrors, TextsOfTheCodes) {
  struct Case {
    int32_t code;
    const char* text;
  } cases[] = {{0, ""},
               {-1, "some other mystery error"},
               {3, "can't find a free sound driver"},
               {8, "BASS_Init has not been successfully called"},
               {26, "???"},
               {38, "the channel is a \"decoding channel\""},
               {42, "unavailable speaker"},
               {43, "???"}};
  for (const Case& c : cases) EXPECT_EQ(AudioErrorText(c.code), c.text) << c.code;
}

TEST(MixerAudioInit, StatesAndErrorCodes) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  IAudio& a = MixerAudio();
  EXPECT_EQ(a.GetVersion() & 0xFFFF, 1u);
  EXPECT_EQ(a.GetVersion() >> 16, 8u);
  std::string wav = ToneWav(20);
  EXPECT_FALSE(a.Free());
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_INIT);
  EXPECT_EQ(a.SampleLoad(wav.data(), 0, uint32_t(wav.size()), 1, 0), 0u);
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_INIT);
  EXPECT_FALSE(a.Init(0, 44100, AUDIO_INIT_MONO));
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_DEVICE);
  EXPECT_FALSE(a.Init(1000, 44100, AUDIO_INIT_MONO));
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_DEVICE);
  EXPECT_FALSE(a.Init(-1, 10, AUDIO_INIT_MONO));
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_FREQ);

  ASSERT_TRUE(a.Init(-1, 44100, AUDIO_INIT_MONO));
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_OK);
  EXPECT_FALSE(a.Init(-1, 44100, AUDIO_INIT_MONO));
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_ALREADY);
  std::string junk = "RIFF not really a sound file";
  EXPECT_EQ(a.SampleLoad(junk.data(), 0, uint32_t(junk.size()), 1, 0), 0u);
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_FILEFORM);
  EXPECT_EQ(a.SamplePlay(12345, 0, kDefaultFreq, 100, 0, 0), 0u);
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_HANDLE);
  EXPECT_FALSE(a.ChannelStop(0));
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_HANDLE);
  EXPECT_EQ(a.ChannelIsActive(0), CHANNEL_STOPPED);
  EXPECT_EQ(a.MusicLoad("/nonexistent/x.mod", 0, 0, MUSIC_RAMP), 0u);
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_FILEOPEN);
  ASSERT_TRUE(a.Free());
  // Free, then initialise again: a fresh state.
  ASSERT_TRUE(a.Init(-1, 22050, AUDIO_INIT_MONO));
  AudioHandle s = a.SampleLoad(wav.data(), 0, uint32_t(wav.size()), 1, 0);
  EXPECT_NE(s, 0u);
  EXPECT_TRUE(a.Free());
}

// A header that declares more than the file holds is refused before the decoder allocates for it.
TEST_F(MixerAudioTest, WavHeadersAreCheckedAgainstTheFileSize) {
  const std::string good = ToneWav(20);
  std::string huge = good.substr(0, 44) + std::string(1, '\0');
  huge[40] = '\x80', huge[41] = '\x6A', huge[42] = '\xDA', huge[43] = '\xAC';  // data: 2.9 GB
  std::string cut = good.substr(0, good.size() / 2);
  std::string fmtCut = good.substr(0, 30);
  struct Case {
    const char* name;
    const std::string& wav;
    bool loads;
  };
  const Case cases[] = {{"whole", good, true}, {"2.9 GB data chunk", huge, false}, {"cut in half", cut, false},
                        {"format chunk cut", fmtCut, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioHandle h = Load(c.wav, 1, 0);
    EXPECT_EQ(h != 0, c.loads);
    if (h) EXPECT_TRUE(a.SampleFree(h));
    else EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_FILEFORM);
  }
}

TEST_F(MixerAudioTest, PlaybackLimitTakesOverTheLongestPlaying) {
  std::string wav = ToneWav(3000);
  AudioHandle over = Load(wav, 3, SAMPLE_LOOP | SAMPLE_OVER_LONGEST);
  AudioHandle capped = Load(wav, 3, 0);
  ASSERT_NE(over, 0u);
  ASSERT_NE(capped, 0u);
  AudioHandle h[4];
  for (auto& x : h) {
    x = a.SamplePlay(over, 0, kDefaultFreq, 50, 0, kLoopDefault);
    ASSERT_NE(x, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  EXPECT_EQ(a.ChannelIsActive(h[0]), CHANNEL_STOPPED);  // the oldest gave its voice to the fourth
  EXPECT_FALSE(a.ChannelStop(h[0]));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(a.ChannelIsActive(h[i]), CHANNEL_PLAYING) << i;

  AudioHandle c[3];
  for (auto& x : c) ASSERT_NE(x = a.SamplePlay(capped, 0, kDefaultFreq, 50, 0, 0), 0u);
  EXPECT_EQ(a.SamplePlay(capped, 0, kDefaultFreq, 50, 0, 0), 0u);
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_NOCHAN);
  // A stopped channel stays valid and frees its voice for the next playback.
  EXPECT_TRUE(a.ChannelStop(c[1]));
  EXPECT_EQ(a.ChannelIsActive(c[1]), CHANNEL_STOPPED);
  EXPECT_TRUE(a.ChannelStop(c[1]));
  AudioHandle again = a.SamplePlay(capped, 0, kDefaultFreq, 50, 0, 0);
  EXPECT_NE(again, 0u);
  EXPECT_EQ(a.ChannelIsActive(again), CHANNEL_PLAYING);
  EXPECT_EQ(a.ChannelIsActive(c[0]), CHANNEL_PLAYING);
  EXPECT_TRUE(a.ChannelSetAttributes(again, kDefaultFreq, 20, kDefaultPan));

  // Freeing a sample stops its playbacks and invalidates them.
  EXPECT_TRUE(a.SampleFree(capped));
  EXPECT_EQ(a.ChannelIsActive(c[0]), CHANNEL_STOPPED);
  EXPECT_FALSE(a.SampleFree(capped));
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_HANDLE);
  EXPECT_EQ(a.ChannelIsActive(h[3]), CHANNEL_PLAYING);
}

TEST_F(MixerAudioTest, LoopsEndsAndHeldOutput) {
  std::string wav = ToneWav(40);
  AudioHandle looped = Load(wav, 3, SAMPLE_LOOP);
  AudioHandle plain = Load(wav, 3, 0);
  struct Case {
    AudioHandle sample;
    int32_t loop;
    bool keepsPlaying;
  } cases[] = {{looped, kLoopDefault, true}, {looped, 0, false}, {plain, kLoopDefault, false}, {plain, 1, true}};
  AudioHandle ch[4];
  for (int i = 0; i < 4; ++i) ch[i] = a.SamplePlay(cases[i].sample, 0, kDefaultFreq, 100, 0, cases[i].loop);
  ASSERT_TRUE(Within(2000, [&] { return a.ChannelIsActive(ch[1]) == CHANNEL_STOPPED && a.ChannelIsActive(ch[2]) == CHANNEL_STOPPED; }));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(a.ChannelIsActive(ch[i]), cases[i].keepsPlaying ? CHANNEL_PLAYING : CHANNEL_STOPPED) << i;

  // While output is held a playback keeps its place; it ends after the output starts again.
  ASSERT_TRUE(a.Pause());
  AudioHandle held = a.SamplePlay(plain, 0, kDefaultFreq, 100, 0, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(a.ChannelIsActive(held), CHANNEL_PLAYING);
  ASSERT_TRUE(a.Start());
  EXPECT_TRUE(Within(2000, [&] { return a.ChannelIsActive(held) == CHANNEL_STOPPED; }));
}

TEST_F(MixerAudioTest, SampleInfoAndMusicVolumes) {
  std::string wav = ToneWav(100);
  AudioHandle s = Load(wav, 2, SAMPLE_LOOP);
  SampleInfo info;
  ASSERT_TRUE(a.SampleGetInfo(s, info));
  EXPECT_EQ(info.Volume, 100);
  EXPECT_EQ(info.Pan, 0);
  EXPECT_EQ(info.Max, 2u);
  EXPECT_EQ(info.Flags, SAMPLE_LOOP);
  EXPECT_EQ(info.Freq, 44100u);
  EXPECT_EQ(info.Length, 44100u * 2 / 10);  // 0.1 s of 16-bit mono at the output rate
  info.Volume = 40;
  info.Pan = -300;
  ASSERT_TRUE(a.SampleSetInfo(s, info));
  ASSERT_TRUE(a.SampleGetInfo(s, info));
  EXPECT_EQ(info.Volume, 40);
  EXPECT_EQ(info.Pan, -100);
  EXPECT_FALSE(a.SampleGetInfo(s + 1000, info));

  EXPECT_EQ(a.MusicGetChannelVol(0x40000000u, 0), -1);
  EXPECT_EQ(a.ErrorGetCode(), AUDIO_ERROR_HANDLE);
  EXPECT_FALSE(a.MusicSetChannelVol(0x40000000u, 0, 50));
  EXPECT_FALSE(a.MusicFree(0x40000000u));
}

TEST_F(MixerAudioTest, LongSoundsNotPlayingAreConvertedAgainWhenNeeded) {
  // Three music loops of 7 s: converting one gives back the idle ones, never a playing one, and a
  // loop given back plays again with the same length.
  std::string wav = ToneWav(7000);
  AudioHandle m[3];
  for (AudioHandle& h : m) ASSERT_NE(h = Load(wav, 1, SAMPLE_LOOP), 0u);
  const uint32_t length = 44100u * 2 * 7;
  AudioHandle first = a.SamplePlay(m[0], 0, kDefaultFreq, 100, 0, 1);
  ASSERT_NE(first, 0u);
  SampleInfo info;
  ASSERT_TRUE(a.SampleGetInfo(m[1], info));
  EXPECT_EQ(info.Length, length);
  EXPECT_EQ(a.ChannelIsActive(first), CHANNEL_PLAYING);  // still converted, still playing
  ASSERT_TRUE(a.ChannelStop(first));
  AudioHandle third = a.SamplePlay(m[2], 0, kDefaultFreq, 100, 0, 1);
  ASSERT_NE(third, 0u);
  AudioHandle again = a.SamplePlay(m[0], 0, kDefaultFreq, 100, 0, 1);
  ASSERT_NE(again, 0u);
  EXPECT_EQ(a.ChannelIsActive(again), CHANNEL_PLAYING);
  EXPECT_EQ(a.ChannelIsActive(third), CHANNEL_PLAYING);
  ASSERT_TRUE(a.SampleGetInfo(m[0], info));
  EXPECT_EQ(info.Length, length);
  for (AudioHandle h : m) EXPECT_TRUE(a.SampleFree(h));
}

TEST_F(MixerAudioTest, ASampleOwnsWhatItLoadedAndABrokenWaveFailsAtLoad) {
  // The caller frees its buffer right after the load (the sound depot does): the sample still
  // converts, reports its length at the output rate and plays.
  auto* buffer = new std::string(ToneWav(100));
  AudioHandle s = Load(*buffer, 1, 0);
  ASSERT_NE(s, 0u);
  buffer->assign(buffer->size(), '\x55');
  delete buffer;
  SampleInfo info;
  ASSERT_TRUE(a.SampleGetInfo(s, info));
  EXPECT_EQ(info.Length, 44100u * 2 / 10);
  AudioHandle ch = a.SamplePlay(s, 0, kDefaultFreq, 100, 0, 0);
  EXPECT_NE(ch, 0u);
  EXPECT_TRUE(a.SampleFree(s));

  // A wave whose format block is cut short, or whose data is not PCM the reader knows, is
  // refused by the load itself, not by a later play; so is one of more channels than the output
  // can be made from, which the reader takes.
  std::string wav = ToneWav(100);
  auto channels = [](uint16_t n) {
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    const uint32_t align = 2u * n;
    const std::string pcm(1000 * align, '\0');
    return "RIFF" + u32(36 + uint32_t(pcm.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(n) + u32(22050) +
           u32(22050 * align) + u16(align) + u16(16) + "data" + u32(uint32_t(pcm.size())) + pcm;
  };
  struct Case {
    const char* what;
    std::string bytes;
    int32_t error;
  } cases[] = {
      {"cut inside the format block", wav.substr(0, 24), AUDIO_ERROR_FILEFORM},
      {"format tag 0x7777", wav.substr(0, 20) + "\x77\x77" + wav.substr(22), AUDIO_ERROR_FILEFORM},
      {"9 channels", channels(9), AUDIO_ERROR_FORMAT},
      {"255 channels", channels(255), AUDIO_ERROR_FORMAT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.bytes, 1, 0), 0u) << c.what;
    EXPECT_EQ(a.ErrorGetCode(), c.error) << c.what;
  }
  // Eight channels are mixed down.
  const AudioHandle eight = Load(channels(8), 1, 0);
  ASSERT_NE(eight, 0u);
  EXPECT_NE(a.SamplePlay(eight, 0, kDefaultFreq, 100, 0, 0), 0u);
}

TEST(MixerAudioDisk, PlayedSampleReachesTheOutput) {
  std::string dir = (std::filesystem::temp_directory_path() / "selv-disk-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  IAudio& a = MixerAudio();
  std::string wav = ToneWav(300);
  // volume 100 is heard; volume 0 writes silence only
  for (int volume : {100, 0}) {
    SCOPED_TRACE(volume);
    const std::string raw = PlayedOnDisk(a, dir + "/out" + std::to_string(volume) + ".raw", [&] {
      const AudioHandle s = a.SampleLoad(wav.data(), 0, uint32_t(wav.size()), 1, 0);
      EXPECT_NE(s, 0u);
      return s ? a.SamplePlay(s, 0, kDefaultFreq, volume, 0, 0) : AudioHandle(0);
    });
    ASSERT_GE(raw.size(), size_t(22050 * 2 * 3 / 10));  // at least the tone's length
    const int peak = Peak(raw);
    if (volume == 100)
      EXPECT_GT(peak, 8000);
    else
      EXPECT_EQ(peak, 0);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(MixerAudioTest, ALongSoundFromAFileStreamsFromItOnlyWhileItIsTheSameFile) {
  // Two music loops of 7 s loaded from their files. Each plays from its file, also the second
  // started while the first still plays. A file that looks changed since the load is checked by
  // its header and a print of its bytes: refused when they changed or it is gone, without
  // blocking on a FIFO, played from the file when only its time changed.
  std::string dir = (std::filesystem::temp_directory_path() / "selv-long-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string wav = ToneWav(7000), other = ToneWav(7000, 22050, 0.25);
  auto write = [](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  // A change is made a second later than the load: the file's time of change tells it.
  auto later = [](const std::string& p) {
    std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(1));
  };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    bool plays;
    int32_t error;
  } cases[] = {
      {"the file as it was", [](const std::string&) {}, true, AUDIO_OK},
      {"the same bytes a second later", [&](const std::string& p) { later(p); }, true, AUDIO_OK},
      {"other bytes of the same size", [&](const std::string& p) { write(p, other), later(p); }, false, AUDIO_ERROR_FILEFORM},
      {"cut short", [&](const std::string& p) { write(p, wav.substr(0, wav.size() / 2)); }, false, AUDIO_ERROR_FILEFORM},
      {"removed", [](const std::string& p) { std::filesystem::remove(p); }, false, AUDIO_ERROR_FILEOPEN},
      {"a FIFO in its place", [](const std::string& p) { std::filesystem::remove(p), ::mkfifo(p.c_str(), 0644); }, false,
       AUDIO_ERROR_FILEOPEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string first = dir + "/first.wav", second = dir + "/second.wav";
    std::filesystem::remove(first);
    write(first, wav);
    write(second, other);
    AudioHandle m0 = a.SampleLoadFile(first, wav.data(), uint32_t(wav.size()), 1, SAMPLE_LOOP);
    AudioHandle m1 = a.SampleLoadFile(second, other.data(), uint32_t(other.size()), 1, SAMPLE_LOOP);
    ASSERT_NE(m0, 0u);
    ASSERT_NE(m1, 0u);
    SampleInfo info;
    ASSERT_TRUE(a.SampleGetInfo(m0, info));
    EXPECT_EQ(info.Length, 44100u * 2 * 7) << "reckoned from the header, at the output rate";
    AudioHandle ch = a.SamplePlay(m0, 0, kDefaultFreq, 100, 0, 1);
    ASSERT_NE(ch, 0u);
    EXPECT_EQ(a.ChannelIsActive(ch), CHANNEL_PLAYING);
    EXPECT_TRUE(a.ChannelSetAttributes(ch, kDefaultFreq, 40, kDefaultPan));
    // The second loop while the first streams: both play.
    AudioHandle ch1 = a.SamplePlay(m1, 0, kDefaultFreq, 100, 0, 1);
    ASSERT_NE(ch1, 0u);
    EXPECT_EQ(a.ChannelIsActive(ch), CHANNEL_PLAYING);
    EXPECT_EQ(a.ChannelIsActive(ch1), CHANNEL_PLAYING);
    ASSERT_TRUE(a.ChannelStop(ch));
    EXPECT_EQ(a.ChannelIsActive(ch), CHANNEL_STOPPED);
    c.change(first);
    const auto before = std::chrono::steady_clock::now();
    AudioHandle again = a.SamplePlay(m0, 0, kDefaultFreq, 100, 0, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(again != 0, c.plays);
    EXPECT_EQ(a.ErrorGetCode(), c.error);
    if (c.plays) {
      EXPECT_EQ(a.ChannelIsActive(again), CHANNEL_PLAYING);
    }
    EXPECT_TRUE(a.SampleFree(m0));
    if (again) {
      EXPECT_EQ(a.ChannelIsActive(again), CHANNEL_STOPPED) << "freeing the sample ends its stream";
    }
    EXPECT_TRUE(a.SampleFree(m1));
  }
  std::filesystem::remove_all(dir);
}

// A music loop whose file is cut while it streams plays what it had converted, ends and is told as
// a fault of its sample, once; one whose file is removed plays on from the file it opened.
TEST_F(MixerAudioTest, ALoopCutWhileItStreamsEndsAndIsToldOnce) {
  std::string dir = (std::filesystem::temp_directory_path() / "selv-cut-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string wav = ToneWav(7000), path = dir + "/loop.wav";
  struct Case {
    const char* what;
    std::function<void()> change;
    bool told;
  } cases[] = {
      {"cut to its header", [&] { std::filesystem::resize_file(path, 44); }, true},
      {"removed", [&] { std::filesystem::remove(path); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << wav;
    const AudioHandle m = a.SampleLoadFile(path, wav.data(), uint32_t(wav.size()), 1, SAMPLE_LOOP);
    ASSERT_NE(m, 0u);
    const AudioHandle ch = a.SamplePlay(m, 0, kDefaultFreq, 100, 0, 1);
    ASSERT_NE(ch, 0u);
    c.change();
    StreamFault f;
    // The stream reads about a third of a second ahead: a second shows a removed file played on.
    const bool told = Within(c.told ? 3000 : 1000, [&] { return a.TakeStreamFault(f); });
    EXPECT_EQ(told, c.told);
    if (c.told) {
      EXPECT_EQ(f.Sample, m);
      EXPECT_EQ(f.Error, 0);
      EXPECT_EQ(a.ChannelIsActive(ch), CHANNEL_STOPPED);
    } else {
      EXPECT_EQ(a.ChannelIsActive(ch), CHANNEL_PLAYING);
    }
    EXPECT_FALSE(a.TakeStreamFault(f)) << "told once";
    EXPECT_TRUE(a.SampleFree(m));
    EXPECT_FALSE(a.TakeStreamFault(f));
  }
  std::filesystem::remove_all(dir);
}

TEST(MixerAudioDisk, AStreamedLongSoundReachesTheOutputAtItsVolume) {
  std::string dir = (std::filesystem::temp_directory_path() / "selv-stream-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  IAudio& a = MixerAudio();
  setenv("SDL_DISKAUDIODELAY", "0", 1);  // the disk driver writes as fast as it can
  // At the output's rate, and at half of it (converted as it streams).
  for (auto [rate, volume] : {std::pair{22050, 100}, std::pair{22050, 0}, std::pair{11025, 100}}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz, volume " << volume);
    const int ms = 6000 * 22050 / rate;  // long enough to stream
    const std::string wav = ToneWav(ms, rate), file = dir + "/loop.wav";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << wav;
    const std::string raw = PlayedOnDisk(a, dir + "/out.raw", [&] {
      const AudioHandle s = a.SampleLoadFile(file, wav.data(), uint32_t(wav.size()), 1, 0);
      EXPECT_NE(s, 0u);
      return s ? a.SamplePlay(s, 0, kDefaultFreq, volume, 0, 0) : AudioHandle(0);
    });
    ASSERT_GE(raw.size(), size_t(22050 * 2 * ms / 1000));  // at least the tone's length
    if (volume == 100) {
      EXPECT_GT(Peak(raw), 8000);
    } else {
      EXPECT_EQ(Peak(raw), 0);
    }
  }
  unsetenv("SDL_DISKAUDIODELAY");
  std::filesystem::remove_all(dir);
}

TEST_F(MixerAudioTest, CopiesOfOneSoundShareItsConversionAndEachLivesOnWithoutTheOthers) {
  // The sound depot loads up to four copies of one file; they play at once, and freeing some while
  // another plays leaves that one playing.
  const std::string wav = ToneWav(2000);
  AudioHandle copies[4];
  for (AudioHandle& h : copies) ASSERT_NE(h = Load(wav, 3, 0), 0u);
  AudioHandle ch[4];
  for (int i = 0; i < 4; ++i) ASSERT_NE(ch[i] = a.SamplePlay(copies[i], 0, kDefaultFreq, 100, 0, 0), 0u) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.ChannelIsActive(ch[i]), CHANNEL_PLAYING) << i;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(a.SampleFree(copies[i]));
  EXPECT_EQ(a.ChannelIsActive(ch[3]), CHANNEL_PLAYING);
  SampleInfo info;
  ASSERT_TRUE(a.SampleGetInfo(copies[3], info));
  EXPECT_EQ(info.Length, 44100u * 2 * 2);
  // A copy loaded after the others were freed still plays.
  AudioHandle late = Load(wav, 1, 0);
  ASSERT_NE(late, 0u);
  EXPECT_NE(a.SamplePlay(late, 0, kDefaultFreq, 100, 0, 0), 0u);
  EXPECT_TRUE(a.SampleFree(copies[3]));
  EXPECT_TRUE(a.SampleFree(late));
}

TEST(MixerAudioDisk, SoundsOfTheSameSizeAreEachHeardAsTheirOwn) {
  // A loud and a quiet tone of one length, each loaded twice: every copy plays its own file.
  std::string dir = (std::filesystem::temp_directory_path() / "selv-own-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  IAudio& a = MixerAudio();
  const std::string loud = ToneWav(300, 22050, 0.5), quiet = ToneWav(300, 22050, 0.05);
  ASSERT_EQ(loud.size(), quiet.size());
  struct Case {
    const char* what;
    int play;  // which of loud, quiet, loud, quiet
    int minPeak, maxPeak;
  } cases[] = {{"the quiet one loaded after a loud one", 1, 1000, 2000},
               {"the second loud copy", 2, 15000, 17000},
               {"the second quiet copy", 3, 1000, 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int peak = Peak(PlayedOnDisk(a, dir + "/out.raw", [&] {
      AudioHandle s[4];
      for (int i = 0; i < 4; ++i) {
        const std::string& w = i % 2 ? quiet : loud;
        s[i] = a.SampleLoad(w.data(), 0, uint32_t(w.size()), 1, 0);
        EXPECT_NE(s[i], 0u);
      }
      return a.SamplePlay(s[c.play], 0, kDefaultFreq, 100, 0, 0);
    }));
    EXPECT_GE(peak, c.minPeak);
    EXPECT_LE(peak, c.maxPeak);
  }
  std::filesystem::remove_all(dir);
}
