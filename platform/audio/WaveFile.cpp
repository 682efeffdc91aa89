/*
 * Walks RIFF and AIFF chunk headers to check that they fit and to find a wave's PCM data, and
 * hashes file bytes so that a file can be recognised later. One parser, LayoutOf, serves memory
 * and descriptors alike: the PcmLayoutOf overloads differ in the reader they hand it, a bounded
 * copy or pread. The SampledPrint overloads share their start value, offsets and mixing in the
 * same way, so an image and a file with the same bytes give the same print. Nothing is kept
 * between calls.
 */
#include "platform/audio/WaveFile.h"

#include <SDL_audio.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace plat::wave {

namespace {

// Assembled from bytes, so neither the host's byte order nor the pointer's alignment matters.
uint32_t Le32(const uint8_t* s) {
  return static_cast<uint32_t>(s[0]) | (static_cast<uint32_t>(s[1]) << 8) | (static_cast<uint32_t>(s[2]) << 16) |
         (static_cast<uint32_t>(s[3]) << 24);
}
uint32_t Be32(const uint8_t* s) {
  return (static_cast<uint32_t>(s[0]) << 24) | (static_cast<uint32_t>(s[1]) << 16) | (static_cast<uint32_t>(s[2]) << 8) |
         s[3];
}
uint16_t Le16(const uint8_t* s) { return static_cast<uint16_t>(s[0] | (s[1] << 8)); }

// Reads n bytes at an offset; false when not all of them could be read.
using ReadAt = std::function<bool(uint64_t offset, uint8_t* buffer, size_t n)>;

// Fills out only on success; a failed parse leaves the caller's layout as it was.
bool LayoutOf(uint64_t size, const ReadAt& read, PcmLayout& out, uint32_t maxChannels) {
  uint8_t head[12];
  if (size < 12 || !read(0, head, 12) || !IsRiffWave(head, 12)) return false;
  bool haveFormat = false;
  PcmLayout l;
  // Fewer than 8 bytes left over cannot hold a chunk header and are ignored.
  for (uint64_t at = 12; size - at >= 8;) {
    uint8_t chunk[8];
    if (!read(at, chunk, 8)) return false;
    const uint64_t body = at + 8, length = Le32(chunk + 4);
    // Compared with the bytes that remain, so a huge declared length cannot overflow a sum.
    if (length > size - body) return false;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t f[26] = {};
      // 26 bytes reach the first two of the extensible form's subformat; a shorter chunk leaves
      // the rest of f zero.
      if (length < 16 || !read(body, f, length < sizeof f ? static_cast<size_t>(length) : sizeof f)) return false;
      uint16_t tag = Le16(f);
      if (tag == 0xFFFE && length >= 26) tag = Le16(f + 24);  // the extensible form names its subformat
      const uint32_t channels = Le16(f + 2), rate = Le32(f + 4), align = Le16(f + 12), bits = Le16(f + 14);
      if (tag == 1 && bits == 8)
        l.Format = AUDIO_U8;
      else if (tag == 1 && bits == 16)
        l.Format = AUDIO_S16LSB;
      else if (tag == 1 && bits == 32)
        l.Format = AUDIO_S32LSB;
      else if (tag == 3 && bits == 32)
        l.Format = AUDIO_F32LSB;
      else
        return false;
      // 16-bit stereo must have an align of 2 * 16 / 8 = 4. Passing this also means FrameBytes is
      // not zero when the data length is divided by it.
      if (channels < 1 || channels > maxChannels || rate < 1 || rate > 384000 || align != channels * bits / 8) return false;
      l.Channels = channels;
      l.Rate = rate;
      l.FrameBytes = align;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && haveFormat && l.DataOffset == 0) {
      // Zero can stand for "no data yet" because a chunk body starts at byte 20 or later.
      l.DataOffset = body;
      // A torn last frame is dropped: 10 bytes of 4-byte frames count as 8.
      l.DataBytes = length - length % l.FrameBytes;
    }
    at = body + length + (length & 1);  // chunks are padded to an even length
    // An odd last chunk without its pad byte puts at one past size, and size - at would wrap in
    // the loop's test.
    if (at >= size) break;
  }
  if (!haveFormat || l.DataOffset == 0) return false;
  out = l;
  return true;
}

// Reads all n bytes at an offset, through short reads and signals.
bool PreadAll(int fd, uint64_t offset, uint8_t* buffer, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, buffer + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    // Zero is the end of the file: fewer than n bytes are there.
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

constexpr size_t kPrintBlock = 4096;
constexpr int kPrintBlocks = 16;

// The offsets of the print's blocks in a file of size bytes.
template <class F>
void ForEachPrintBlock(uint64_t size, F f) {
  const uint64_t block = size < kPrintBlock ? size : kPrintBlock;
  // The first block starts at 0 and the last ends at the file's end. At 65536 bytes the step is
  // 61440 / 15 = 4096, so the blocks just touch; larger files have gaps between them, and below
  // 4096 bytes each block is the whole file.
  for (int k = 0; k < kPrintBlocks; ++k) f((size - block) * k / (kPrintBlocks - 1), static_cast<size_t>(block));
}

uint64_t Mix(uint64_t h, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The print's mix: a word of eight bytes at a step, an eighth of Mix's steps; the bytes after the
// last whole word go through Mix.
uint64_t MixWords(uint64_t h, const uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 1099511628211ull;
    // Multiplying carries changes only towards the high bits; this brings them back down.
    h ^= h >> 29;
  }
  return Mix(h, p + i, n - i);
}

// Hashing the size first separates files of different length whose sampled bytes agree.
uint64_t PrintStart(uint64_t size) {
  uint8_t s[8];
  for (int i = 0; i < 8; ++i) s[i] = static_cast<uint8_t>(size >> (8 * i));
  return Mix(1469598103934665603ull, s, 8);
}

}  // namespace

bool ChunksFit(const uint8_t* p, size_t n) {
  size_t at;
  bool bigEndian = false;
  if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0) {
    at = 12;
  } else if (n >= 4 && std::memcmp(p, "WAVE", 4) == 0) {
    at = 4;
  } else if (n >= 12 && std::memcmp(p, "FORM", 4) == 0 &&
             (std::memcmp(p + 8, "AIFF", 4) == 0 || std::memcmp(p + 8, "AIFC", 4) == 0)) {
    at = 12;
    bigEndian = true;
  } else {
    return true;
  }
  while (n - at >= 8) {
    const uint8_t* s = p + at + 4;
    const uint32_t size = bigEndian ? Be32(s) : Le32(s);
    // The loop's test guarantees n - at >= 8, so the subtraction cannot wrap.
    if (size > n - at - 8) return false;
    at += 8 + static_cast<size_t>(size);
    if (size & 1) ++at;  // chunks are padded to an even length
    if (at >= n) break;
  }
  return true;
}

bool IsRiffWave(const uint8_t* p, size_t n) {
  return n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0;
}

uint64_t Fnv1a(const uint8_t* p, size_t n) { return Mix(1469598103934665603ull, p, n); }

bool PcmLayoutOf(const uint8_t* p, size_t n, PcmLayout& out, uint32_t maxChannels) {
  return LayoutOf(
      n,
      [&](uint64_t offset, uint8_t* buffer, size_t count) {
        // Two comparisons instead of offset + count, which could overflow.
        if (offset > n || count > n - offset) return false;
        std::memcpy(buffer, p + offset, count);
        return true;
      },
      out, maxChannels);
}

bool PcmLayoutOf(int fd, uint64_t size, PcmLayout& out, uint32_t maxChannels) {
  return LayoutOf(
      size, [&](uint64_t offset, uint8_t* buffer, size_t count) { return PreadAll(fd, offset, buffer, count); }, out,
      maxChannels);
}

FileStamp StampOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

uint64_t SampledPrint(const uint8_t* p, size_t n) {
  uint64_t h = PrintStart(n);
  ForEachPrintBlock(n, [&](uint64_t offset, size_t count) { h = MixWords(h, p + offset, count); });
  return h;
}

bool SampledPrint(int fd, uint64_t size, uint64_t& print) {
  uint64_t h = PrintStart(size);
  uint8_t block[kPrintBlock];
  bool ok = true;
  ForEachPrintBlock(size, [&](uint64_t offset, size_t count) {
    // ForEachPrintBlock cannot be stopped early, so after one failed read the remaining blocks are
    // skipped here.
    if (ok && (ok = PreadAll(fd, offset, block, count))) h = MixWords(h, block, count);
  });
  if (ok) print = h;
  return ok;
}

int OpenRegular(const std::string& path, struct stat& st) {
  // The type is checked on the opened descriptor, so it is that of the file actually read. On
  // success the caller owns the descriptor.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool ReadBytes(const std::string& path, std::vector<uint8_t>& out) {
  struct stat st;
  const int fd = OpenRegular(path, st);
  if (fd < 0) return false;
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // A file that shrank since fstat gives false, with out trimmed to the bytes that were read.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  return got == static_cast<size_t>(st.st_size);
}

}  // namespace plat::wave
