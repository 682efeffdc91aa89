#include "platform/audio/WaveStream.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {

// The sound a stream's channel plays under its effect: silence, looped for as long as it plays.
// Its length is a whole number of frames of every output format.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the mixer takes a chunk it may write
uint8_t g_silence[4096];
Mix_Chunk g_silentChunk{0, g_silence, sizeof g_silence, MIX_MAX_VOLUME};
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

constexpr size_t kReadBytes = 16384;  // read from the file at a time, on the audio thread

}  // namespace

std::unique_ptr<WaveStream> WaveStream::Open(int fd, const wave::PcmLayout& layout, const OutputFormat& out,
                                             bool looping) {
  std::unique_ptr<WaveStream> s(new WaveStream());
  s->fd_ = fd;
  s->conv_ = SDL_NewAudioStream(layout.Format, static_cast<Uint8>(layout.Channels), static_cast<int>(layout.Rate),
                                out.Format, static_cast<Uint8>(out.Channels), out.Rate);
  if (!s->conv_) return nullptr;
  s->start_ = s->pos_ = layout.DataOffset;
  s->end_ = layout.DataOffset + layout.DataBytes;
  s->frame_ = layout.FrameBytes;
  s->silence_ = out.Format == AUDIO_U8 ? 0x80 : 0;
  s->looping_ = looping;
  s->buffer_.resize(kReadBytes);
  return s;
}

WaveStream::~WaveStream() {
  if (conv_) SDL_FreeAudioStream(conv_);
  if (fd_ >= 0) ::close(fd_);
}

bool WaveStream::Play(int channel) {
  if (Mix_PlayChannel(channel, &g_silentChunk, -1) < 0) return false;
  if (Mix_RegisterEffect(channel, &WaveStream::Effect, nullptr, this) == 0) {
    Mix_HaltChannel(channel);
    return false;
  }
  return true;
}

void WaveStream::Effect(int /*channel*/, void* stream, int length, void* self) {
  static_cast<WaveStream*>(self)->Fill(static_cast<uint8_t*>(stream), length);
}

void WaveStream::Fill(uint8_t* out, int length) {
  int done = 0;
  while (done < length) {
    const int got = SDL_AudioStreamGet(conv_, out + done, length - done);
    if (got < 0) break;
    if (got > 0) {
      done += got;
    } else if (!Feed()) {
      break;
    }
  }
  if (done < length) std::memset(out + done, silence_, static_cast<size_t>(length - done));
}

// Puts the next piece of the file into the conversion; false when no more sound comes.
bool WaveStream::Feed() {
  if (Ended()) return false;
  if (pos_ >= end_) {
    if (looping_ && end_ > start_) {
      pos_ = start_;
    } else if (!flushed_) {
      flushed_ = true;
      SDL_AudioStreamFlush(conv_);
      return true;
    } else {
      ended_.store(true, std::memory_order_release);
      return false;
    }
  }
  uint64_t want = end_ - pos_;
  if (want > buffer_.size()) want = buffer_.size() - buffer_.size() % frame_;
  ssize_t got;
  do {
    got = ::pread(fd_, buffer_.data(), static_cast<size_t>(want), static_cast<off_t>(pos_));
  } while (got < 0 && errno == EINTR);
  int fault = got < 0 ? errno : kNoFault;
  if (got > 0) got -= got % frame_;
  if (got == 0)
    fault = kCutShort;
  else if (got > 0 && SDL_AudioStreamPut(conv_, buffer_.data(), static_cast<int>(got)) != 0)
    fault = ENOMEM;  // the conversion's buffer could not grow
  if (fault != kNoFault) {
    // The file was cut or cannot be read: what is converted plays, then the stream ends.
    fault_.store(fault, std::memory_order_release);
    pos_ = end_;
    looping_ = false;
    return true;
  }
  pos_ += static_cast<uint64_t>(got);
  return true;
}

}  // namespace plat
