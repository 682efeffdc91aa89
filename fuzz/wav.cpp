// Sound files through the audio layer (the audio library on its dummy driver): from memory, and
// from a file by the paths that stream a long wave from it (its bytes read at load, or only its
// header), each started and stopped.
#include "fuzz/FuzzSupport.h"
#include "platform/audio/Audio.h"

namespace {

void PlayAndFree(plat::IAudio& audio, plat::AudioHandle h) {
  if (!h) return;
  plat::SampleInfo info;
  audio.SampleGetInfo(h, info);
  if (plat::AudioHandle ch = audio.SamplePlay(h, 0, plat::kDefaultFreq, 100, 0, 0)) {
    audio.ChannelIsActive(ch);
    audio.ChannelStop(ch);
  }
  audio.SampleFree(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  plat::IAudio& audio = plat::MixerAudio();
  static bool started = audio.Init(-1, 44100, plat::AUDIO_INIT_MONO);
  if (!started) return 0;
  const uint32_t n = static_cast<uint32_t>(size);
  PlayAndFree(audio, audio.SampleLoad(data, 0, n, 3, plat::SAMPLE_OVER_LONGEST));
  fuzzsupport::WriteFile("Sound/Fuzz.wav", data, size);
  const std::string path = fuzzsupport::Folder() + "/Sound/Fuzz.wav";
  if (size > 0) PlayAndFree(audio, audio.SampleLoadFile(path, data, n, 1, plat::SAMPLE_LOOP));
  PlayAndFree(audio, audio.SampleLoadStream(path, 1, plat::SAMPLE_LOOP));
  fuzzsupport::EndInput();
  return 0;
}
