#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <SDL_audio.h>

#include "platform/audio/WaveFile.h"

// A PCM wave played from its file on one mixer channel (a music loop): the channel plays silence
// and an effect on it puts the file's sound in its place, read and converted to the output format
// on the audio thread as the channel mixes. Starting one reads nothing of its sound; any number
// play at once, each on its own channel, with that channel's volume, pan and pause.
namespace plat {

struct OutputFormat {
  uint16_t Format = 0;  // SDL audio format
  int Channels = 0;
  int Rate = 0;
};

class WaveStream {
 public:
  // Takes over fd, the open file whose header gave layout. Null when the conversion cannot be made.
  static std::unique_ptr<WaveStream> Open(int fd, const wave::PcmLayout& layout, const OutputFormat& out, bool looping);
  ~WaveStream();
  WaveStream(const WaveStream&) = delete;
  WaveStream& operator=(const WaveStream&) = delete;

  // Starts on a mixer channel that nothing plays, at its volume; called with the audio locked.
  // Halting the channel ends the stream's part in the mixing; free the stream only after that.
  bool Play(int channel);
  // All its sound given (a stream that does not loop) or its file could no longer be read.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  // Why its sound stops short: kNoFault, kCutShort (the file ends before the sound its header
  // gives) or the errno of the read that failed. Set before the stream ends.
  static constexpr int kNoFault = 0, kCutShort = -1;
  int Fault() const { return fault_.load(std::memory_order_acquire); }

 private:
  WaveStream() = default;
  static void Effect(int channel, void* stream, int length, void* self);
  void Fill(uint8_t* out, int length);
  bool Feed();

  int fd_ = -1;
  SDL_AudioStream* conv_ = nullptr;
  uint64_t start_ = 0, end_ = 0, pos_ = 0;
  uint32_t frame_ = 0;
  std::vector<uint8_t> buffer_;  // what one read takes from the file
  uint8_t silence_ = 0;
  bool looping_ = false;
  bool flushed_ = false;
  std::atomic<bool> ended_{false};
  std::atomic<int> fault_{kNoFault};
};

}  // namespace plat
