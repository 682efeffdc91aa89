#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/uV.h"

// The reader of ".prt" particle descriptions, and the session's store of the files read: each
// file is read once a session, and each of its faults is logged once, however many emitters are
// made from it.
//
//   ; comment            (empty lines and lines starting with ";" or "//" are skipped)
//   Queue 0              (key, then up to five values split at blanks; keys are case-sensitive)
//   Colors FFFFFFFF $FFFFFF80 80FF8000 00FF0000
//
// A key not known is ignored, a missing value reads as 0 and a later line of a key overrides an
// earlier one.
namespace selv {

// A fault of a description, with the words the log gives it.
struct TParticleFault {
  std::string Text;
  bool Tell = false;  // logged and told (the debug channel, a message box), else only logged
};

// The values a description gives an emitter; every one starts as an emitter's default.
struct TParticleDesc {
  int32_t Queue = 0, Blend = 0;  // as read; the emitter keeps their low byte
  float BornRadius = 0, StartSpeed = 0;
  int32_t LifeTime = 0;
  float PartsPerStep = 0;
  int32_t Count = 0;  // within 0..kParticlePool
  float WindStrength = 0, WindAngle = 0;
  float GravStrength = 0, GravAngle = 0;
  bool HasUVIndex = false;  // a UVIndex line was read: the emitter's SizeScale is 32
  int32_t UVIndex = -1;     // the last index inside the UV table; -1 when none was
  TColorValue Colors[4];
  float Size[3] = {};
  bool EnableAxisRotate = false;
  float AxisRotate[3] = {};
  bool EnableCenterRotate = false;
  float CenterRotate[5] = {};
  std::vector<TParticleFault> Faults;  // in the order they were met
  // Of a file read once a session: whether an emitter's tables have told that its LifeTime is not
  // positive (its fault when it has particles in use), shared by the emitters made from it.
  std::shared_ptr<bool> LifeTimeTold;
};

// The description in text; file names the file in the faults that name it (may be empty).
// Out of range: a Count outside the pool is clamped to it and a UVIndex outside the UV table is
// left out, both as faults to tell. Readings
// kept as they stand but meant by no description (a byte-order mark, line ends of CR alone, a
// Queue or Blend outside its modes, a PartsPerStep or Size that is not finite or far out of range)
// are faults to log, naming the file.
TParticleDesc ReadParticleText(const std::string& text, const std::string& file);

// The description in the file at a game path; a missing or unreadable file is a fault and gives
// the defaults.
TParticleDesc ReadParticleFile(const std::string& path);

// Every fault of the description, in order.
void LogParticleFaults(const TParticleDesc& desc);

// The descriptions read this session, by game path. The data folder does not change while the
// game runs, so a file is read and its faults logged the first time it is asked for; a store
// asked under another data folder than before starts afresh.
class TParticleFiles {
 public:
  const TParticleDesc& Get(const std::string& path);
  size_t Size() const { return files_.size(); }

 private:
  struct TEntry {
    std::string Path;
    TParticleDesc Desc;
  };
  std::string dir_;
  std::vector<std::unique_ptr<TEntry>> files_;
};

extern TParticleFiles& ParticleFiles;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

}  // namespace selv
