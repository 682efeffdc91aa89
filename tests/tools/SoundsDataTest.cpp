/*
 * Checks the generated sound set first as files, then as loaded by the depot. The first test
 * indexes the sample list by lower-case name, looks up each SampleTable row in it, and passes the
 * file through ParseWav and Peak for format, length and loudness. The second copies the Sound tree
 * into a temporary data folder and builds a TSoundDepot on it. That test sets the message box hook
 * and Options.SoundEnabled, which are shared by the whole process, before the depot exists.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "core/uOptions.h"
#include "core/uSound.h"
#include "platform/win/Sys.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/DataFiles.h"

using namespace selv;
using namespace datafiles;

namespace {

struct Pcm {
  uint32_t rate = 0, channels = 0, bits = 0;
  std::vector<int> samples;
};

// Accepts only the plain 44-byte-header PCM layout the generator writes.
bool ParseWav(const std::string& b, Pcm& p, std::string& why) {
  // The size test comes first because the reads below use fixed offsets up to byte 43.
  if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ")) return why = "no RIFF WAVE fmt", false;
  if (U32(b, 4) != b.size() - 8) return why = "RIFF size", false;
  if (U32(b, 16) != 16 || U16(b, 20) != 1) return why = "not PCM", false;
  p.channels = U16(b, 22), p.rate = U32(b, 24), p.bits = U16(b, 34);
  // For 22050 Hz, mono, 16 bits this requires 44100 bytes per second and 2 bytes per frame.
  if (U32(b, 28) != p.rate * p.channels * p.bits / 8 || U16(b, 32) != p.channels * p.bits / 8) return why = "rates", false;
  if (b.compare(36, 4, "data") || U32(b, 40) != b.size() - 44) return why = "data chunk", false;
  // Takes two bytes per sample whatever p.bits says, so the caller has to check for 16. The cast
  // restores the sign: 0xFFFF becomes -1.
  for (size_t i = 44; i + 1 < b.size(); i += 2) p.samples.push_back(int16_t(U16(b, i)));
  return true;
}

// Largest magnitude in [from, to), cut off at the end of the vector; an empty range gives 0.
int Peak(const std::vector<int>& s, size_t from, size_t to) {
  int m = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) m = std::max(m, std::abs(s[i]));
  return m;
}

}  // namespace

TEST(SoundsData, EverySampleIsListedAndWellFormed) {
  const std::string root = GeneratedData();
  std::map<std::string, std::string> listed;  // lower-case name without extension -> file
  for (const std::string& l : Lines(ReadFile(root + "/Sound/Snd/descr.txt"))) {
    if (IsComment(l)) continue;
    std::string file = Words(l).at(0);
    std::string bare = file.substr(0, file.rfind('.'));
    for (char& c : bare) c = char(std::tolower(uint8_t(c)));
    // emplace keeps the first entry and reports false, so names that differ only in case or
    // extension count as duplicates.
    EXPECT_TRUE(listed.emplace(bare, file).second) << "listed twice: " << file;
  }
  EXPECT_EQ(listed.size(), size_t(kSampleRowCount));
  EXPECT_TRUE(std::filesystem::exists(root + "/Sound/Mus/descr.txt"));

  uintmax_t total = 0;
  for (const TSampleRow& row : SampleTable) {
    std::string bare = row.Name;
    for (char& c : bare) c = char(std::tolower(uint8_t(c)));
    SCOPED_TRACE(row.Name);
    // Must stop the test here, since listed[bare] below would insert an empty file name for a
    // missing key.
    ASSERT_TRUE(listed.count(bare));
    std::string path = root + "/Sound/Snd/" + listed[bare];
    std::string bytes = ReadFile(path);
    total += bytes.size();
    Pcm p;
    std::string why;
    ASSERT_TRUE(ParseWav(bytes, p, why)) << why;
    EXPECT_EQ(p.rate, 22050u);
    EXPECT_EQ(p.channels, 1u);
    EXPECT_EQ(p.bits, 16u);
    double seconds = double(p.samples.size()) / p.rate;
    int peak = Peak(p.samples, 0, p.samples.size());
    EXPECT_GT(peak, 16000);
    const size_t n = p.samples.size();
    if (row.Index >= 32) {
      EXPECT_GE(seconds, 20.0);
      EXPECT_LE(seconds, 40.0);
      // A loop joins without a click: the step across the end is no larger than steps inside.
      int maxStep = 0;
      for (size_t i = 1; i < n; ++i) maxStep = std::max(maxStep, std::abs(p.samples[i] - p.samples[i - 1]));
      EXPECT_LE(std::abs(p.samples[0] - p.samples[n - 1]), maxStep);
    } else {
      EXPECT_LE(seconds, 3.5);
      // Effects fade out: the last 2 ms are quiet.
      EXPECT_LT(Peak(p.samples, n - 44, n), peak / 20);
    }
  }
  EXPECT_LT(total, 12u * 1024 * 1024);
}

TEST(SoundsData, TheDepotLoadsTheWholeSet) {
  testsupport::TempDataDir d;
  std::filesystem::copy(GeneratedData() + "/Sound", d.Path() + "/Sound", std::filesystem::copy_options::recursive);
  // Answers any message box at once, so a load error cannot leave the run waiting for a click.
  plat::SetMessageBoxHook([](const std::string&, const std::string&, plat::BoxIcon) { return plat::BoxAnswer::Ok; });
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Options.SoundEnabled = 1;
  float volume = 0.75f;
  {
    // The inner scope destroys the depot before Error.log is checked, so anything logged during
    // teardown counts too.
    TSoundDepot depot(volume, volume);
    ASSERT_EQ(Options.SoundEnabled, 1);
    for (const TSampleRow& row : SampleTable) {
      const TSampleSlot& s = depot.Slots[row.Index];
      EXPECT_EQ(s.Copies, row.Copies) << row.Name;
      for (int c = 0; c < s.Copies; ++c) EXPECT_NE(s.Samples[c], 0u) << row.Name;
    }
    plat::SampleInfo info;
    ASSERT_TRUE(plat::MixerAudio().SampleGetInfo(depot.Slots[SampleIndex(TSample::Music_Menu)].Samples[0], info));
    // Two bytes per mono 16-bit sample: at 22050 Hz, 20 seconds need 882000 bytes.
    EXPECT_GE(info.Length, 20u * info.Freq * 2);
  }
  EXPECT_FALSE(d.Exists("Error.log")) << d.Read("Error.log");
  Options.SoundEnabled = 0;
  plat::SetMessageBoxHook(nullptr);
}
