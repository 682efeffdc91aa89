/*
 * Builds a text report on the graphics adapter in memory and appends it to a file in one write.
 * The sections run from identifier and display modes through capability words to format checks.
 * The display formats found usable in one section decide which formats the last one tests.
 */
#include "core/uAdapter.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "core/uFormats.h"
#include "core/uPaths.h"
#include "core/uUtils.h"

namespace selv {

namespace {

// Text already n characters or longer comes back uncut, so a long entry pushes its row wider.
std::string PadRight(const std::string& s, size_t n) { return s.size() >= n ? s : s + std::string(n - s.size(), ' '); }

std::string Hex8(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "$%08X", v);
  return b;
}

}  // namespace

void AdapterReport(const std::string& fileName, plat::gfx::Object& d3d) {
  using namespace plat::gfx;
  std::vector<std::string> L;
  L.push_back("");
  L.push_back("//----------- START Adapter information -----------//");
  L.push_back("");

  AdapterIdentifier id;
  d3d.GetAdapterIdentifier(2, id);
  L.push_back("####  Adapter identifier:");
  L.push_back(TrimSpaces(id.Description));
  L.push_back(TrimSpaces(id.Driver));
  // Each 32-bit half packs two 16-bit parts: a high half of 0x0006000E prints as 6.14.
  L.push_back("DriverVersion: " + std::to_string(id.DriverVersionHigh >> 16) + "." +
              std::to_string(id.DriverVersionHigh & 0xFFFF) + "." + std::to_string(id.DriverVersionLow >> 16) + "." +
              std::to_string(id.DriverVersionLow & 0xFFFF));
  L.push_back("");

  L.push_back("####  Display modes:");
  std::vector<DisplayMode> kept;
  uint32_t n = d3d.GetAdapterModeCount();
  // The limit counts distinct modes kept, not modes asked for, so duplicates and failed queries do
  // not use it up.
  for (uint32_t i = 0; i < n && static_cast<int>(kept.size()) < kMaxReportModes; ++i) {
    DisplayMode m;
    if (d3d.EnumAdapterModes(i, m) < 0) continue;
    bool seen = false;
    for (const DisplayMode& k : kept) seen = seen || (k.Width == m.Width && k.Height == m.Height && k.Format == m.Format);
    if (!seen) kept.push_back(m);
  }
  for (const DisplayMode& m : kept)
    L.push_back(PadRight(std::to_string(m.Width) + "x" + std::to_string(m.Height), 12) + FormatName(m.Format));
  L.push_back("");

  L.push_back("####  D3D Caps:");
  Caps caps;
  // A failed query still yields a full block of words, taken from default values.
  if (d3d.GetDeviceCaps(caps) < 0) caps = {};
  uint32_t words[kCapsWords];
  CapsWords(caps, words);
  std::string line;
  for (int i = 0; i < kCapsWords; ++i) {
    line += Hex8(words[i]);
    // Ten words to a row; the push after the loop writes the remainder, so 25 words would give
    // rows of 10, 10 and 5.
    if ((i + 1) % 10 == 0) {
      L.push_back(line);
      line.clear();
    } else {
      line += "  ";
    }
  }
  L.push_back(line);
  L.push_back("");

  L.push_back("####  Display formats:");
  L.push_back("Adapter     = D3DADAPTER_DEFAULT");
  L.push_back("Device type = D3DDEVTYPE_HAL");
  L.push_back(PadRight("  Display", 16) + PadRight("BackBuffer", 16) + PadRight("Windowed", 10) + PadRight("Result", 10));
  std::vector<TFormat> usable;
  // The first four table entries serve as both display and back buffer formats, giving 4 x 4 x 2 =
  // 32 checks.
  for (int d = 0; d < 4; ++d) {
    TFormat D = FormatTable[d];
    bool any = false;
    for (int b = 0; b < 4; ++b) {
      TFormat B = FormatTable[b];
      for (bool windowed : {false, true}) {
        if (d3d.CheckDeviceType(D, B, windowed) < 0) continue;
        any = true;
        L.push_back(PadRight("  " + FormatName(D), 16) + PadRight(FormatName(B), 16) +
                    PadRight(windowed ? "  Win" : "  fs", 10) + PadRight("  Ok", 10));
      }
    }
    // One working pairing, windowed or full screen, is enough.
    if (any) usable.push_back(D);
  }
  L.push_back("");

  L.push_back("####  Back buffer formats:");
  for (TFormat D : usable) {
    L.push_back("  Back: " + FormatName(D));
    L.push_back("    Render target formats:");
    // Entries from index 4 on are tried as render targets and then as textures.
    for (int i = 4; i < kFormatTableSize; ++i)
      if (d3d.CheckDeviceFormat(D, RTYPE_SURFACE, USAGE_RENDERTARGET, FormatTable[i]) >= 0)
        L.push_back("      " + FormatName(FormatTable[i]));
    L.push_back("    Texture formats:");
    for (int i = 4; i < kFormatTableSize; ++i)
      if (d3d.CheckDeviceFormat(D, RTYPE_TEXTURE, 0, FormatTable[i]) >= 0) L.push_back("      " + FormatName(FormatTable[i]));
  }
  L.push_back("");
  L.push_back("//------------- END Adapter information -----------//");
  L.push_back("");

  if (!AppendTextLines(fileName, L)) throw std::runtime_error("cannot write " + ResolvePath(fileName));
}

}  // namespace selv
