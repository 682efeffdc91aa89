#pragma once
#include <cstdint>
#include <string>

// The audio library the sound depot plays through: output start and pause, samples decoded from
// memory with a limit of simultaneous playbacks, channels with volume, pan and loop, and module
// musics. Volumes are 0..100 and pans -100..100. Handles are 32-bit; 0 is none.
// Every call comes from the one game thread.
namespace plat {

using AudioHandle = uint32_t;

constexpr uint32_t kAudioVersion = 1u | (8u << 16);  // low word 1, high word 8

// Init flags.
enum : uint32_t {
  AUDIO_INIT_MONO = 2,         // one output channel
  AUDIO_INIT_KEEP_VOLUME = 32, // leave the system volume as it is (it is never changed anyway)
};

// Sample flags.
enum : uint32_t {
  SAMPLE_LOOP = 4,                   // a playback with the default loop setting loops
  SAMPLE_OVER_LONGEST = 0x20000,     // a playback past the limit takes over the one playing longest
};

// Music flags.
enum : uint32_t { MUSIC_RAMP = 1 };

// Channel states answered by ChannelIsActive.
enum : int32_t { CHANNEL_STOPPED = 0, CHANNEL_PLAYING = 1, CHANNEL_STALLED = 2, CHANNEL_PAUSED = 3 };

// Special arguments.
constexpr int32_t kDefaultFreq = -1;     // the sample's own frequency / unchanged
constexpr int32_t kDefaultVolume = -1;   // the sample's default volume / unchanged
constexpr int32_t kDefaultPan = -101;    // the sample's default pan / unchanged
constexpr int32_t kLoopDefault = -1;     // the sample's SAMPLE_LOOP flag decides

// Error codes (ErrorGetCode after a failed call; 0 after a successful one).
enum : int32_t {
  AUDIO_OK = 0,
  AUDIO_ERROR_MEM = 1,
  AUDIO_ERROR_FILEOPEN = 2,
  AUDIO_ERROR_DRIVER = 3,
  AUDIO_ERROR_HANDLE = 5,
  AUDIO_ERROR_FORMAT = 6,
  AUDIO_ERROR_POSITION = 7,
  AUDIO_ERROR_INIT = 8,
  AUDIO_ERROR_START = 9,
  AUDIO_ERROR_ALREADY = 14,
  AUDIO_ERROR_NOCHAN = 18,
  AUDIO_ERROR_ILLPARAM = 20,
  AUDIO_ERROR_DEVICE = 23,
  AUDIO_ERROR_FREQ = 25,
  AUDIO_ERROR_FILEFORM = 41,
  AUDIO_ERROR_UNKNOWN = -1,
};

// The text the game logs for an error code: empty for 0, "???" for a code it does not know.
std::string AudioErrorText(int32_t code);

struct SampleInfo {
  uint32_t Freq = 0;    // playback rate in Hz
  int32_t Volume = 100;
  int32_t Pan = 0;
  uint32_t Flags = 0;   // SAMPLE_* flags
  uint32_t Length = 0;  // decoded length in bytes
  uint32_t Max = 1;     // simultaneous playbacks
};

// A playback streamed from its file that stopped before its sound did: the file could no longer
// be read (Error, an errno) or ends before the sound its header gives (Error 0).
struct StreamFault {
  AudioHandle Sample = 0;
  int Error = 0;
};

class IAudio {
 public:
  virtual ~IAudio() = default;

  virtual uint32_t GetVersion() = 0;
  // device -1 is the default output device, 1.. the devices in the system's order.
  // Output stays stopped until Start.
  virtual bool Init(int32_t device, uint32_t freq, uint32_t flags) = 0;
  virtual bool Free() = 0;
  virtual bool Start() = 0;  // starts or resumes all output
  virtual bool Pause() = 0;  // holds all output; playing channels keep their position
  virtual int32_t ErrorGetCode() = 0;

  // Decodes a sound file image (WAV and whatever else the decoder reads).
  virtual AudioHandle SampleLoad(const void* data, uint32_t offset, uint32_t length, uint32_t max, uint32_t flags) = 0;
  // The same for the whole image of a file (real path) the layer may read again when it needs the
  // image, instead of holding it.
  virtual AudioHandle SampleLoadFile(const std::string& /*realPath*/, const void* data, uint32_t length, uint32_t max,
                                     uint32_t flags) {
    return SampleLoad(data, 0, length, max, flags);
  }
  // A wave file too large to be read whole (a long music loop), checked by its header and played
  // from the file as it plays. 0 when the layer cannot stream it.
  virtual AudioHandle SampleLoadStream(const std::string& /*realPath*/, uint32_t /*max*/, uint32_t /*flags*/) { return 0; }
  // The next stream fault not taken yet, each one once; false when there is none.
  virtual bool TakeStreamFault(StreamFault& /*fault*/) { return false; }
  virtual bool SampleFree(AudioHandle sample) = 0;
  virtual bool SampleGetInfo(AudioHandle sample, SampleInfo& info) = 0;
  virtual bool SampleSetInfo(AudioHandle sample, const SampleInfo& info) = 0;
  // start must be 0; a frequency other than the default is not supported and ignored.
  // loop: kLoopDefault, 0 once, 1 looping. Returns the playback's channel, 0 on failure.
  virtual AudioHandle SamplePlay(AudioHandle sample, uint32_t start, int32_t freq, int32_t volume, int32_t pan,
                                 int32_t loop) = 0;

  // A channel stays valid after it ends until its voice is taken by another playback.
  virtual bool ChannelStop(AudioHandle channel) = 0;
  virtual int32_t ChannelIsActive(AudioHandle channel) = 0;
  virtual bool ChannelSetAttributes(AudioHandle channel, int32_t freq, int32_t volume, int32_t pan) = 0;

  // Module musics from a file (real path). A loaded music has one volume, its channel 0.
  virtual AudioHandle MusicLoad(const std::string& realPath, uint32_t offset, uint32_t length, uint32_t flags) = 0;
  virtual bool MusicFree(AudioHandle music) = 0;
  // -1 for a channel the music does not have.
  virtual int32_t MusicGetChannelVol(AudioHandle music, uint32_t channel) = 0;
  virtual bool MusicSetChannelVol(AudioHandle music, uint32_t channel, int32_t volume) = 0;
};

// The layer on SDL2_mixer (one per process).
IAudio& MixerAudio();

}  // namespace plat
