#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Checks of sound file images and of the files they were loaded from: whether a wave's chunks lie
// inside it, the PCM layout its header gives, and what tells that a file is still the one loaded.
namespace plat::wave {

// A WAV (RIFF, or the bare "WAVE" form the decoder also takes) or AIFF image whose chunks all lie
// inside it; other data is left to the decoder. The audio library would otherwise allocate what a
// damaged header declares, however large.
bool ChunksFit(const uint8_t* p, size_t n);

// "RIFF" <size> "WAVE": a wave file.
bool IsRiffWave(const uint8_t* p, size_t n);

uint64_t Fnv1a(const uint8_t* p, size_t n);

// Integer or float PCM as a wave file's header gives it; the sound is the data chunk's bytes.
struct PcmLayout {
  uint16_t Format = 0;    // an SDL audio format of little-endian samples
  uint32_t Channels = 0;  // 1..maxChannels of PcmLayoutOf
  uint32_t Rate = 0;      // frames a second
  uint32_t FrameBytes = 0;
  uint64_t DataOffset = 0;  // the data chunk's first byte
  uint64_t DataBytes = 0;   // whole frames only
  bool operator==(const PcmLayout&) const = default;
};

// The most channels the converter makes the output from, and the most a wave file's reader takes.
constexpr uint32_t kMixableChannels = 8;
constexpr uint32_t kWaveChannels = 255;

// The layout of a RIFF wave read from its chunk headers. False unless every chunk lies inside the
// file, the format chunk is 8-, 16- or 32-bit integer or 32-bit float PCM of 1..maxChannels
// channels, and a data chunk follows it.
bool PcmLayoutOf(const uint8_t* p, size_t n, PcmLayout& out,
                 uint32_t maxChannels = kMixableChannels);  // of an image in memory
bool PcmLayoutOf(int fd, uint64_t size, PcmLayout& out,
                 uint32_t maxChannels = kMixableChannels);  // of an open file of size bytes

// What says a file is still the one loaded: the same file, size and time of change.
struct FileStamp {
  dev_t Dev = 0;
  ino_t Ino = 0;
  off_t Size = -1;
  timespec Mtime{};
  bool operator==(const FileStamp& o) const {
    return Dev == o.Dev && Ino == o.Ino && Size == o.Size && Mtime.tv_sec == o.Mtime.tv_sec &&
           Mtime.tv_nsec == o.Mtime.tv_nsec;
  }
};
FileStamp StampOf(const struct stat& st);

// A print of a file's bytes taken at a few places (its first 4 KB and 15 blocks of 4 KB spread
// over the rest) with its size: cheap enough to check when a music loop starts, and it tells
// other sound put in a file's place.
uint64_t SampledPrint(const uint8_t* p, size_t n);
bool SampledPrint(int fd, uint64_t size, uint64_t& print);

// Opens a regular file for reading without blocking on it (a FIFO put in its place); -1 otherwise.
int OpenRegular(const std::string& path, struct stat& st);

// The whole of a regular file.
bool ReadBytes(const std::string& path, std::vector<uint8_t>& out);

}  // namespace plat::wave
