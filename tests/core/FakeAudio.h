/*
 * Stands in for the audio layer in tests: nearly every call appends a line to calls, and the
 * answers come from public fields the test fills in beforehand. Loading a sample creates its entry
 * in infos, and that entry decides whether later info and play calls on the handle succeed.
 * Playing does not make a channel active; a test does that by setting active itself.
 */
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

// An audio layer that records every call as a line of text and answers from its settings.
// Samples are numbered 1, 2, ... in load order; channels 101, 102, ... in play order.
class FakeAudio : public plat::IAudio {
 public:
  std::vector<std::string> calls;
  uint32_t version = plat::kAudioVersion;
  bool initOk = true;
  // What ErrorGetCode returns after an Init that failed because initOk is false.
  int32_t initError = plat::AUDIO_ERROR_DRIVER;
  std::map<plat::AudioHandle, int32_t> active;    // answers of ChannelIsActive (default stopped)
  std::map<plat::AudioHandle, int> modChannels;   // channel counts of loaded musics
  std::map<plat::AudioHandle, plat::SampleInfo> infos;
  std::deque<plat::StreamFault> streamFaults;  // taken, not recorded: the depot asks every frame

  // The calls recorded since the last Take, which clears them.
  std::vector<std::string> Take() {
    std::vector<std::string> c;
    c.swap(calls);
    return c;
  }

  uint32_t GetVersion() override { return Log("GetVersion"), version; }
  bool Init(int32_t device, uint32_t freq, uint32_t flags) override {
    Log("Init(" + S(device) + "," + S(freq) + "," + S(flags) + ")");
    // Init is the one call that changes the stored error, so a failed load or play leaves
    // ErrorGetCode as it was.
    error_ = initOk ? 0 : initError;
    return initOk;
  }
  bool Free() override { return Log("Free"), true; }
  bool Start() override { return Log("Start"), true; }
  bool Pause() override { return Log("Pause"), true; }
  int32_t ErrorGetCode() override { return error_; }
  plat::AudioHandle SampleLoad(const void*, uint32_t offset, uint32_t length, uint32_t max, uint32_t flags) override {
    // An empty sample fails with handle 0 and uses up no number, so the next good load still gets
    // the next handle in sequence.
    plat::AudioHandle h = length ? ++samples_ : 0;
    Log("SampleLoad(" + S(offset) + "," + S(length) + "," + S(max) + "," + S(flags) + ")=" + S(h));
    if (h) infos[h] = plat::SampleInfo{44100, 100, 0, flags, length, max};
    return h;
  }
  // Hands out faults in the order they were queued; when none is left, the caller's fault is not
  // touched.
  bool TakeStreamFault(plat::StreamFault& fault) override {
    if (streamFaults.empty()) return false;
    fault = streamFaults.front();
    streamFaults.pop_front();
    return true;
  }
  bool SampleFree(plat::AudioHandle s) override { return Log("SampleFree(" + S(s) + ")"), true; }
  bool SampleGetInfo(plat::AudioHandle s, plat::SampleInfo& info) override {
    Log("SampleGetInfo(" + S(s) + ")");
    auto it = infos.find(s);
    if (it == infos.end()) return false;
    info = it->second;
    return true;
  }
  bool SampleSetInfo(plat::AudioHandle s, const plat::SampleInfo& info) override {
    Log("SampleSetInfo(" + S(s) + ",vol " + S(info.Volume) + ")");
    if (!infos.count(s)) return false;
    infos[s] = info;
    return true;
  }
  plat::AudioHandle SamplePlay(plat::AudioHandle s, uint32_t start, int32_t freq, int32_t volume, int32_t pan,
                               int32_t loop) override {
    // A sample without an infos entry yields channel 0 and does not advance the numbering.
    plat::AudioHandle ch = infos.count(s) ? ++channels_ : 0;
    Log("SamplePlay(" + S(s) + "," + S(start) + "," + S(freq) + "," + S(volume) + "," + S(pan) + "," + S(loop) +
        ")=" + S(ch));
    return ch;
  }
  // Any non-zero handle succeeds, whether or not it was ever handed out by SamplePlay.
  bool ChannelStop(plat::AudioHandle ch) override { return Log("ChannelStop(" + S(ch) + ")"), ch != 0; }
  int32_t ChannelIsActive(plat::AudioHandle ch) override {
    Log("ChannelIsActive(" + S(ch) + ")");
    auto it = active.find(ch);
    return it == active.end() ? plat::CHANNEL_STOPPED : it->second;
  }
  bool ChannelSetAttributes(plat::AudioHandle ch, int32_t freq, int32_t volume, int32_t pan) override {
    return Log("ChannelSetAttributes(" + S(ch) + "," + S(freq) + "," + S(volume) + "," + S(pan) + ")"), ch != 0;
  }
  // Loading always fails with 0, so a test that needs a music picks a handle itself and enters it
  // in modChannels.
  plat::AudioHandle MusicLoad(const std::string&, uint32_t, uint32_t, uint32_t) override {
    return Log("MusicLoad"), 0;
  }
  bool MusicFree(plat::AudioHandle m) override { return Log("MusicFree(" + S(m) + ")"), true; }
  int32_t MusicGetChannelVol(plat::AudioHandle m, uint32_t ch) override {
    Log("MusicGetChannelVol(" + S(m) + "," + S(ch) + ")");
    auto it = modChannels.find(m);
    // With a count of 4, channels 0 to 3 answer 100 and channel 4 answers -1, so a caller can find
    // the count by probing upwards. An unknown music answers -1 from channel 0.
    return (it != modChannels.end() && int(ch) < it->second) ? 100 : -1;
  }
  bool MusicSetChannelVol(plat::AudioHandle m, uint32_t ch, int32_t volume) override {
    return Log("MusicSetChannelVol(" + S(m) + "," + S(ch) + "," + S(volume) + ")"), true;
  }

 private:
  template <class T>
  static std::string S(T v) {
    return std::to_string(v);
  }
  void Log(const std::string& s) { calls.push_back(s); }
  int32_t error_ = 0;
  plat::AudioHandle samples_ = 0;
  // Starting at 100 keeps channel handles apart from the low sample handles, so a mix-up of the
  // two shows in the recorded lines.
  plat::AudioHandle channels_ = 100;
};
