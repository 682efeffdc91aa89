/*
 * Turns the text of a particle description into a TParticleDesc and keeps the ones read from
 * files. ReadParticleText splits the text into lines, looks up each line's first word in kKeys and
 * lets that rule write its values, then checks ranges; what it finds wrong is gathered in Faults
 * and logged later by LogParticleFaults. TParticleFiles::Get ties this together: it reads a path
 * on first request, logs its faults and returns the stored description from then on.
 */
#include "render/uParticleFile.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/uErrorLog.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uUtils.h"
#include "render/uParticles.h"
#include "render/uTexUV.h"

namespace selv {

namespace {

// A size beyond this many size units (32 pixels each) is wider than any screen many times over.
constexpr int32_t kFarSize = 100;

std::string FloatText(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
  return b;
}

// Words split at blanks only; runs of blanks count as one.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && line[i] == ' ') ++i;
    size_t j = i;
    while (j < n && line[j] != ' ') ++j;
    // Trailing blanks leave j equal to i at the end of the line, which would otherwise add an
    // empty word.
    if (j > i) w.push_back(line.substr(i, j - i));
    i = j;
  }
  return w;
}

// One line being read: its words (the key and five values, missing ones empty), the description
// it goes into and the file's name as the log gives it (empty, or a blank and the quoted path).
struct TLine {
  std::vector<std::string> W;
  TParticleDesc& D;
  const std::string& Named;
  // The index is not checked; the words have been brought to six before a rule runs.
  float F(int k) const { return static_cast<float>(ValFloat(W[k])); }
  int32_t I(int k) const { return ValInt(W[k]); }
  void Tell(const std::string& text) const { D.Faults.push_back({text + Named, true}); }
};

// AARRGGBB with every "$" removed; a non-hex digit counts as -1 (the tolerant conversion), a word
// too long for it gives 0.
TColorValue HexColor(std::string word, const TLine& line) {
  RemoveChar('$', word);
  uint32_t c = 0;
  try {
    c = static_cast<uint32_t>(HexToInt64(word));
  } catch (const std::overflow_error&) {
    line.Tell("TParticles.LoadFromFile: bad colour \"" + word + "\"");
  }
  return ColorToFloats(c);
}

struct TKeyRule {
  const char* Key;
  void (*Read)(const TLine& line);
};

// A new key needs a row here and nothing in the parser. Rules may read words 1 to 5; CenterRotate
// uses all of them.
const TKeyRule kKeys[] = {
    {"Queue", [](const TLine& l) { l.D.Queue = l.I(1); }},
    {"Blend", [](const TLine& l) { l.D.Blend = l.I(1); }},
    {"BornRadius", [](const TLine& l) { l.D.BornRadius = l.F(1); }},
    {"StartSpeed", [](const TLine& l) { l.D.StartSpeed = l.F(1); }},
    {"LifeTime", [](const TLine& l) { l.D.LifeTime = l.I(1); }},
    {"PartsPerStep", [](const TLine& l) { l.D.PartsPerStep = l.F(1); }},
    {"Count", [](const TLine& l) { l.D.Count = l.I(1); }},
    {"Wind", [](const TLine& l) { l.D.WindStrength = l.F(1), l.D.WindAngle = l.F(2); }},
    {"Grav", [](const TLine& l) { l.D.GravStrength = l.F(1), l.D.GravAngle = l.F(2); }},
    {"UVIndex",
     [](const TLine& l) {
       const int32_t index = l.I(1);
       // Set even when the index is refused, so the emitter still gets the size scale that goes
       // with a UVIndex line.
       l.D.HasUVIndex = true;
       if (index >= 0 && index < kParticleUVMax)
         l.D.UVIndex = index;
       else
         l.Tell("TParticles.SetUVIndex: index " + IntToText(index) + " is outside 0.." + IntToText(kParticleUVMax - 1));
     }},
    {"Colors",
     [](const TLine& l) {
       for (int k = 0; k < 4; ++k) l.D.Colors[k] = HexColor(l.W[k + 1], l);
     }},
    {"Size",
     [](const TLine& l) {
       for (int k = 0; k < 3; ++k) l.D.Size[k] = l.F(k + 1);
     }},
    {"EnableAxisRotate", [](const TLine& l) { l.D.EnableAxisRotate = StrIsTrue(l.W[1]); }},
    {"AxisRotate",
     [](const TLine& l) {
       for (int k = 0; k < 3; ++k) l.D.AxisRotate[k] = l.F(k + 1);
     }},
    {"EnableCenterRotate", [](const TLine& l) { l.D.EnableCenterRotate = StrIsTrue(l.W[1]); }},
    {"CenterRotate",
     [](const TLine& l) {
       for (int k = 0; k < 5; ++k) l.D.CenterRotate[k] = l.F(k + 1);
     }},
};

const TKeyRule* RuleOf(const std::string& key) {
  for (const TKeyRule& r : kKeys)
    if (key == r.Key) return &r;
  return nullptr;
}

}  // namespace

TParticleDesc ReadParticleText(const std::string& text, const std::string& file) {
  TParticleDesc d;
  const std::string named = file.empty() ? std::string() : " \"" + file + "\"";
  // Readings that are kept as they stand but that no description means: one line each.
  auto note = [&](const std::string& what) { d.Faults.push_back({"TParticles.LoadFromFile: " + what + named, false}); };
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    d.Faults.push_back({"TParticles.LoadFromFile: a UTF-8 byte-order mark stands before the first key \"" + file + "\"",
                        false});
  // A CR followed by LF passes; the first CR that stands alone gives the note and ends the search.
  for (size_t i = text.find('\r'); i != std::string::npos; i = text.find('\r', i + 1))
    if (i + 1 == text.size() || text[i + 1] != '\n') {
      note("line ends of CR alone, read as one line");
      break;
    }
  for (const std::string& s : SplitTextLines(text)) {
    if (IsCommentLine(s)) continue;
    TLine line{Words(s), d, named};
    if (line.W.empty()) continue;
    // Also cuts a longer line, so words past the fifth value are ignored.
    line.W.resize(6);  // key and five values; missing ones read as 0
    if (const TKeyRule* r = RuleOf(line.W[0])) r->Read(line);
  }
  // The full number is tested, since the emitter keeps just the low byte: 256 would pass there as
  // queue 0.
  if (d.Queue < pqOnTop || d.Queue > pqBurst) note("Queue " + IntToText(d.Queue) + " is outside 0..3");
  if (d.Blend < pbAlpha || d.Blend > pbAdditive) note("Blend " + IntToText(d.Blend) + " is outside 0..1");
  // The finiteness test is needed for NaN, which compares false with both bounds.
  if (!std::isfinite(d.PartsPerStep) || d.PartsPerStep < 0 || d.PartsPerStep > kParticlePool)
    note("PartsPerStep " + FloatText(d.PartsPerStep) + " is outside 0.." + IntToText(kParticlePool));
  for (float v : d.Size)
    if (!std::isfinite(v) || std::fabs(v) > kFarSize) {
      note("Size " + FloatText(d.Size[0]) + " " + FloatText(d.Size[1]) + " " + FloatText(d.Size[2]) + " is outside -" +
           IntToText(kFarSize) + ".." + IntToText(kFarSize));
      break;
    }
  // The pool has no room for more.
  if (d.Count < 0 || d.Count > kParticlePool) {
    d.Faults.push_back(
        {"TParticles.LoadFromFile: Count " + IntToText(d.Count) + " is outside 0.." + IntToText(kParticlePool) + named,
         true});
    // Clamped after the fault is worded, so the log shows the number read: -5 is told as -5 and
    // becomes 0.
    d.Count = d.Count < 0 ? 0 : kParticlePool;
  }
  return d;
}

TParticleDesc ReadParticleFile(const std::string& path) {
  TParticleDesc d;
  if (!FileExists(path)) {
    // A path that ReadRefused accounts for gets the defaults without a fault from here.
    if (!ReadRefused(path)) d.Faults.push_back({"TParticles.LoadFromFile: File not exists \"" + path + "\"", true});
    return d;
  }
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    if (!ReadRefused(path)) d.Faults.push_back({"TParticles.LoadFromFile: File not read \"" + path + "\"", true});
    return d;
  }
  return ReadParticleText(bytes, path);
}

void LogParticleFaults(const TParticleDesc& desc) {
  for (const TParticleFault& f : desc.Faults) {
    if (f.Tell)
      LogAndTell(f.Text);
    else
      LogLine(f.Text);
  }
}

// Entries are held by pointer, so a returned reference survives the growth of the list. It ends
// when a request under another Dir clears the store, so callers must copy what they want to keep
// longer.
const TParticleDesc& TParticleFiles::Get(const std::string& path) {
  if (dir_ != Dir) {
    files_.clear();
    dir_ = Dir;
  }
  for (const auto& e : files_)
    if (e->Path == path) return e->Desc;
  // A missing or unreadable file is stored as well, so its defaults are served from then on and
  // the disk is not asked again.
  files_.push_back(std::make_unique<TEntry>(TEntry{path, ReadParticleFile(path)}));
  // Made just for stored files; a description read from text has a null pointer here. Emitters
  // copy the pointer and so share one flag.
  files_.back()->Desc.LifeTimeTold = std::make_shared<bool>(false);
  LogParticleFaults(files_.back()->Desc);
  return files_.back()->Desc;
}

}  // namespace selv
