// Both sound lists ("Sound\Snd\descr.txt" and "Sound\Mus\descr.txt") read by the sound depot, with
// a few listed files present, on an audio layer that plays nothing.
#include "core/uOptions.h"
#include "core/uSound.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Stands in for the audio library: set-up calls succeed, sample loading hands out handles, and
// playing, music loading and information queries report failure or nothing. No sound data is read
// or kept.
class NullAudio : public plat::IAudio {
 public:
  uint32_t GetVersion() override { return plat::kAudioVersion; }
  bool Init(int32_t, uint32_t, uint32_t) override { return true; }
  bool Free() override { return true; }
  bool Start() override { return true; }
  bool Pause() override { return true; }
  int32_t ErrorGetCode() override { return 0; }
  plat::AudioHandle SampleLoad(const void*, uint32_t, uint32_t length, uint32_t, uint32_t) override {
    // Handles count up from 1, leaving 0 for failure. A 16-byte buffer gets a handle, a 4-byte one
    // does not, so both outcomes can be reached.
    return length > 4 ? ++next_ : 0;
  }
  bool SampleFree(plat::AudioHandle) override { return true; }
  bool SampleGetInfo(plat::AudioHandle, plat::SampleInfo&) override { return false; }
  bool SampleSetInfo(plat::AudioHandle, const plat::SampleInfo&) override { return false; }
  plat::AudioHandle SamplePlay(plat::AudioHandle, uint32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
  bool ChannelStop(plat::AudioHandle) override { return false; }
  int32_t ChannelIsActive(plat::AudioHandle) override { return plat::CHANNEL_STOPPED; }
  bool ChannelSetAttributes(plat::AudioHandle, int32_t, int32_t, int32_t) override { return false; }
  plat::AudioHandle MusicLoad(const std::string&, uint32_t, uint32_t, uint32_t) override { return 0; }
  bool MusicFree(plat::AudioHandle) override { return true; }
  int32_t MusicGetChannelVol(plat::AudioHandle, uint32_t) override { return -1; }
  bool MusicSetChannelVol(plat::AudioHandle, uint32_t, int32_t) override { return true; }

 private:
  plat::AudioHandle next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  static bool files = false;
  if (!files) {
    // Written once, since only the two lists change between inputs. The contents are bare
    // signatures or empty, enough for the files to exist.
    fuzzsupport::WriteFile("Sound/Snd/Button1.wav", "RIFF....WAVEfmt ");
    fuzzsupport::WriteFile("Sound/Snd/Bonus.ogg", "OggS");
    fuzzsupport::WriteFile("Sound/Mus/None.xm", "");
    files = true;
  }
  fuzzsupport::WriteFile("Sound/Snd/descr.txt", data, size);
  fuzzsupport::WriteFile("Sound/Mus/descr.txt", data, size);
  selv::Options.SoundEnabled = 1;
  // Static, so it outlives every depot that is given it; its handle numbers keep rising from input
  // to input.
  static NullAudio audio;
  static float volume = 0.5f;
  {
    // A new depot for each input, destroyed at the end of this block before EndInput checks the
    // log.
    selv::TSoundDepot depot(volume, volume, audio);
    // Plays the numbers 0 to 39 whatever the list holds, so numbers without a loaded sample are
    // asked for as well.
    for (int32_t i = 0; i < 40; ++i) depot.PlaySample(i);
  }
  fuzzsupport::EndInput();
  return 0;
}
