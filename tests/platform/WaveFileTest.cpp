// The header of a wave that streams from its file, and the print that tells another file's bytes.
#include <gtest/gtest.h>

#include <SDL_audio.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/WaveFile.h"

using namespace plat::wave;

namespace {

// The bytes are taken by shifts, lowest first, so the result is little-endian on whatever machine
// runs the test: 44 becomes 2C 00 00 00.
std::string U32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string U16(uint32_t v) { return std::string{char(v), char(v >> 8)}; }

// The size field counts the body without its padding, while an odd body is followed by one zero
// byte so that the next chunk starts at an even offset. "abc" gives a size of 3 but takes 8 + 3 +
// 1 = 12 bytes.
std::string Chunk(const std::string& id, const std::string& body) {
  return id + U32(uint32_t(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
// Byte rate and frame size are derived from the other arguments: 2 channels of 16 bits at 44100
// give 176400 bytes a second and 4 bytes a frame. The body is 16 bytes, the whole chunk 24.
std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  return Chunk("fmt ", U16(tag) + U16(channels) + U32(rate) + U32(rate * channels * bits / 8) +
                           U16(uint16_t(channels * bits / 8)) + U16(bits));
}
// The RIFF size leaves out its own 8-byte header but counts the "WAVE" mark, hence the 4.
std::string Riff(const std::string& chunks) { return "RIFF" + U32(uint32_t(4 + chunks.size())) + "WAVE" + chunks; }

}  // namespace

TEST(WaveFile, TheStreamedLayoutComesFromTheHeaderAlone) {
  const std::string pcm(4000, '\x11');
  // The extensible form: its subformat names the sample type.
  const std::string extensible = Chunk("fmt ", U16(0xFFFE) + U16(2) + U32(48000) + U32(48000 * 8) + U16(8) + U16(32) +
                                                   U16(22) + U16(32) + U32(3) + U16(3) + std::string(14, '\0'));
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    uint16_t format;
    uint32_t channels, rate;
    // The offset is where the samples begin: 12 bytes of RIFF header, 24 of format chunk and 8 of
    // data header make 44. The padded list chunk adds 12 for 56, and the 48-byte extensible format
    // gives 68. The byte count is cut to whole frames: 3999 bytes in frames of 4 leave 999 frames,
    // 3996 bytes.
    uint64_t offset, dataBytes;
  } cases[] = {
      {"16-bit mono", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", pcm)), true, AUDIO_S16LSB, 1, 22050, 44, 4000},
      {"8-bit stereo after a list chunk of odd length", Riff(Chunk("LIST", "abc") + Fmt(1, 2, 8000, 8) + Chunk("data", pcm)),
       true, AUDIO_U8, 2, 8000, 56, 4000},
      {"32-bit float, extensible", Riff(extensible + Chunk("data", pcm)), true, AUDIO_F32LSB, 2, 48000, 68, 4000},
      {"a part frame at the end left out", Riff(Fmt(1, 2, 44100, 16) + Chunk("data", pcm.substr(0, 3999))), true,
       AUDIO_S16LSB, 2, 44100, 44, 3996},
      {"24-bit", Riff(Fmt(1, 2, 44100, 24) + Chunk("data", pcm)), false, 0, 0, 0, 0, 0},
      {"ADPCM", Riff(Fmt(2, 1, 22050, 4) + Chunk("data", pcm)), false, 0, 0, 0, 0, 0},
      {"no format before the data", Riff(Chunk("data", pcm) + Fmt(1, 1, 22050, 16)), false, 0, 0, 0, 0, 0},
      {"no data", Riff(Fmt(1, 1, 22050, 16)), false, 0, 0, 0, 0, 0},
      {"a data chunk past the end", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", pcm)).substr(0, 1000), false, 0, 0, 0, 0, 0},
      {"nine channels", Riff(Fmt(1, 9, 22050, 16) + Chunk("data", pcm)), false, 0, 0, 0, 0, 0},
      {"no RIFF", "WAVE" + Fmt(1, 1, 22050, 16) + Chunk("data", pcm), false, 0, 0, 0, 0, 0},
  };
  // mkdtemp writes the unique name over the X's in place, so the string must be modifiable.
  std::string dir = (std::filesystem::temp_directory_path() / "selv-wavefile-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
    PcmLayout memory, file;
    ASSERT_EQ(PcmLayoutOf(p, c.bytes.size(), memory), c.ok);
    // The same answer read from the file.
    const std::string path = dir + "/t.wav";
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before it is opened for reading. Truncation matters because the cases share one path
    // and a longer file may have been there before.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(PcmLayoutOf(fd, c.bytes.size(), file), c.ok);
    ::close(fd);
    // A refused header has no layout to compare; the zeros in those rows are fillers.
    if (!c.ok) continue;
    EXPECT_EQ(memory, file);
    EXPECT_EQ(memory.Format, c.format);
    EXPECT_EQ(memory.Channels, c.channels);
    EXPECT_EQ(memory.Rate, c.rate);
    EXPECT_EQ(memory.DataOffset, c.offset);
    EXPECT_EQ(memory.DataBytes, c.dataBytes);
  }
  std::filesystem::remove_all(dir);
}

TEST(WaveFile, ThePrintOfAFileTellsOtherBytesOfTheSameSize) {
  // A second of a ramp; another ramp, the last byte changed, the first and another size. (A
  // change between the blocks it reads is not told: the print tells other sound put in a file's
  // place, the header check keeps the stream inside the file.)
  std::string bytes(88200, '\0'), other = bytes;
  // Both factors are odd, so each ramp runs through all 256 byte values before repeating. The two
  // start with the same 0 and part at the second byte, 7 against 5.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7), other[i] = char(i * 5);
  const auto print = [](const std::string& b) { return SampledPrint(reinterpret_cast<const uint8_t*>(b.data()), b.size()); };
  std::string first = bytes, last = bytes;
  // One flipped bit at either end must show, so the print has to take in the very first and very
  // last byte.
  first.front() ^= 1;
  last.back() ^= 1;
  EXPECT_NE(print(bytes), print(other)) << "other sound of the same size";
  EXPECT_NE(print(bytes), print(first));
  EXPECT_NE(print(bytes), print(last));
  EXPECT_NE(print(bytes), print(bytes + std::string(2, '\0')));
  // From a file, the print of the same bytes.
  std::string dir = (std::filesystem::temp_directory_path() / "selv-print-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  std::ofstream(dir + "/p", std::ios::binary) << bytes;
  const int fd = ::open((dir + "/p").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  uint64_t fromFile = 0;
  EXPECT_TRUE(SampledPrint(fd, bytes.size(), fromFile));
  EXPECT_EQ(fromFile, print(bytes));
  // The file holds 88200 bytes and 88210 are asked for, so the read must report failure instead of
  // a print of what was there.
  EXPECT_FALSE(SampledPrint(fd, bytes.size() + 10, fromFile)) << "a file shorter than its size";
  ::close(fd);
  std::filesystem::remove_all(dir);
}
