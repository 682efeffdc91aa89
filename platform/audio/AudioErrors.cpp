/*
 * Turns the numeric error code left by a failed audio call into log text through a single
 * stateless switch, whose literal numbers have to stay equal to the AUDIO_ERROR_ values in
 * Audio.h.
 */
#include "platform/audio/Audio.h"

namespace plat {

// Pass the code from ErrorGetCode before making another audio call, because a later success resets
// it to 0 and the text comes back empty.
std::string AudioErrorText(int32_t code) {
  switch (code) {
    case 0: return "";
    case -1: return "some other mystery error";
    case 1: return "memory error";
    case 2: return "can't open the file";
    case 3: return "can't find a free sound driver";
    case 4: return "the sample buffer was lost - please report this!";
    case 5: return "invalid handle";
    // A wave with more channels than the converter takes ends here, while unreadable file data
    // gives 41.
    case 6: return "unsupported sample format";
    case 7: return "invalid playback position";
    case 8: return "BASS_Init has not been successfully called";
    case 9: return "BASS_Start has not been successfully called";
    case 10: return "can't initialize CD";
    case 11: return "BASS_CDInit has not been successfully called";
    case 12: return "no CD in drive";
    case 13: return "can't play the selected CD track";
    case 14: return "already initialized";
    case 15: return "CD has no volume control";
    case 16: return "not paused";
    case 17: return "not an audio track";
    // SamplePlay sets 18 when all the sample's voices are busy and SAMPLE_OVER_LONGEST is not
    // among its flags.
    case 18: return "can't get a free channel";
    case 19: return "an illegal type was specified";
    case 20: return "an illegal parameter was specified";
    case 21: return "no 3D support";
    case 22: return "no EAX support";
    case 23: return "illegal device number";
    case 24: return "not playing";
    case 25: return "illegal sample rate";
    case 27: return "the stream is not a file stream";
    case 29: return "no hardware voices available";
    case 31: return "the MOD music has no sequence data";
    case 32: return "no internet connection could be opened";
    case 33: return "couldn't create the file";
    case 34: return "effects are not enabled";
    case 35: return "the channel is playing";
    case 37: return "requested data is not available";
    case 38: return "the channel is a \"decoding channel\"";
    case 39: return "a sufficient DirectX version is not installed";
    case 40: return "connection timedout";
    case 41: return "unsupported file format";
    case 42: return "unavailable speaker";
    // The gaps 26, 28, 30 and 36 land here, as does anything below -1 or above 42.
    default: return "???";
  }
}

}  // namespace plat
