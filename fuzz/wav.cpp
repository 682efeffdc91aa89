// Sound files through the audio layer (the audio library on its dummy driver).
#include "fuzz/FuzzSupport.h"
#include "platform/audio/Audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  plat::IAudio& audio = plat::MixerAudio();
  static bool started = audio.Init(-1, 44100, plat::AUDIO_INIT_MONO);
  if (!started) return 0;
  plat::AudioHandle h = audio.SampleLoad(data, 0, static_cast<uint32_t>(size), 3, plat::SAMPLE_OVER_LONGEST);
  if (h) {
    plat::SampleInfo info;
    audio.SampleGetInfo(h, info);
    audio.SampleFree(h);
  }
  return 0;
}
