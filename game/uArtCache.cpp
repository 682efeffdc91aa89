/*
 * Reads the colour list and coordinates of a country's art folder and makes the missing pictures
 * of a piece. Text passes through Words and then two strict number readers, which refuse a
 * malformed word instead of guessing. The pictures build on one another: BuildArtBody makes the
 * body, BuildSlice cuts a piece from it by mask colour, and the glow is drawn from that cut.
 * Existing pictures are kept, so a changed source shows only after the files derived from it are
 * deleted.
 */
#include "game/uArtCache.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "core/uErrorLog.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "game/uCountries.h"
#include "render/uTGA.h"
#include "render/uVisualEffects.h"

namespace selv {

namespace {

// Repeated spaces give empty heads, which are dropped, so a run of spaces separates words just as
// one does.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  std::string rest = line, head;
  while (!TrimSpaces(rest).empty()) {
    SplitFirst(rest, ' ', head);
    if (!head.empty()) w.push_back(head);
  }
  return w;
}

// Nine digits at most keep v below 1,000,000,000, inside int32_t; signs are refused. On failure v
// may hold a part ("12x" leaves 12 and returns false), so callers read into locals of their own.
bool DecimalWord(const std::string& s, int32_t& v) {
  if (s.empty() || s.size() > 9) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

// At most eight digits: a colour written with its alpha byte in front reads as its RGB.
bool HexWord(const std::string& s, uint32_t& v) {
  if (s.empty() || s.size() > 8) return false;
  v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  // "FF0080FF" is 0xFF0080FF before this mask and 0x0080FF after it.
  v &= 0xFFFFFFu;
  return true;
}

std::string PieceFile(int32_t country, int32_t piece, const char* name) {
  return SliceDir(country, piece) + "\\" + name;
}

}  // namespace

std::string ArtColorsFile(int32_t country) { return ArtsDir(country) + "\\!Colors.txt"; }

std::string SliceDir(int32_t country, int32_t piece) {
  char n[16];
  std::snprintf(n, sizeof n, "%.3d", piece);
  return ArtsDir(country) + "\\" + n;
}

// Adds to colors without clearing it. A repeated index takes the later colour, while Count rises
// for both lines; words after the second are ignored.
void ParseMaskColors(const std::string& text, TMaskColors& colors, const std::string& source) {
  for (const std::string& line : SplitTextLines(text)) {
    if (IsCommentLine(line)) continue;
    const std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    ++colors.Count;
    int32_t index = 0;
    uint32_t rgb = 0;
    // The size test must stay in front, since w[1] may not exist, and the range test guards both
    // arrays, whose slot 0 stays unused.
    if (w.size() < 2 || !DecimalWord(w[0], index) || index < 1 || index > kMaxArtPieces || !HexWord(w[1], rgb)) {
      LogAndTell("TArtMaster.ReadMaskColors: bad entry '" + line + "' in '" + source + "'");
      continue;
    }
    colors.Color[index] = rgb;
    colors.Listed[index] = true;
  }
}

bool ReadMaskColors(int32_t country, TMaskColors& colors) {
  const std::string path = ArtColorsFile(country);
  std::string text;
  if (!FileExists(path) || !ReadWholeFile(path, text)) {
    if (!ReadRefused(path)) LogAndTell("TArtMaster.ReadMaskColors: file '" + path + "' doesn't exists");
    return false;
  }
  ParseMaskColors(text, colors, path);
  return true;
}

bool ParseCoords(const std::string& text, int32_t& x1, int32_t& y1) {
  // Without a line break find returns npos and the whole text is taken.
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::vector<std::string> w = Words(line);
  // Read into locals so that x1 and y1 change only when both numbers are good; "12 34 90 80" gives
  // 12 and 34.
  int32_t a = 0, b = 0;
  if (w.size() < 2 || !DecimalWord(w[0], a) || !DecimalWord(w[1], b)) return false;
  x1 = a;
  y1 = b;
  return true;
}

bool ReadCoords(int32_t country, int32_t piece, int32_t& x1, int32_t& y1) {
  std::string text;
  const std::string path = PieceFile(country, piece, "Coords.txt");
  if (ReadWholeFile(path, text) && ParseCoords(text, x1, y1)) return true;
  if (!ReadRefused(path)) LogAndTell("TArtMaster.ReadCoords: no coordinates in '" + path + "'");
  return false;
}

bool WriteCoords(int32_t country, int32_t piece, const TEdgeRect& r) {
  const std::string text = IntToText(r.Left) + " " + IntToText(r.Top) + " " + IntToText(r.Right) + " " +
                           IntToText(r.Bottom) + "\r\n";
  return WriteFileAtomic(PieceFile(country, piece, "Coords.txt"), text);
}

// Tests existence only, not what the files hold.
bool SliceCacheComplete(int32_t country, int32_t piece) {
  for (const char* f : {"Coords.txt", "Slice.tga", "Glow.tga"})
    if (!FileExists(PieceFile(country, piece, f))) return false;
  return true;
}

bool BuildArtBody(int32_t country) {
  const std::string body = ArtFileName(country, "Body");
  // So false can also mean that there was nothing to do, not just a failure.
  if (FileExists(body)) return false;
  try {
    TTgaImage norm, split;
    LoadTga(ArtFileName(country, "Norm"), norm, 1);
    LoadTga(ArtFileName(country, "Split"), split, 1);
    BlendBlitImage(split, norm, 0, 0);
    SaveTga(body, norm, 1);
    return true;
  } catch (const ETgaIOError& e) {
    LogAndTell("TArtMaster.BuildArtBody: " + std::string(e.what()));
    return false;
  }
}

namespace {
std::string SliceWhere(int32_t country, int32_t piece) {
  return "TArtMaster.BuildSlice: piece " + IntToText(piece) + " of '" + ArtsDir(country) + "'";
}
}  // namespace

bool BuildSlice(int32_t country, int32_t piece, uint32_t rgb) {
  TTgaImage body, mask;
  try {
    LoadTga(ArtFileName(country, "Body"), body, 1);
    LoadTga(ArtFileName(country, "Mask"), mask, 1);
  } catch (const std::exception& e) {
    LogAndTell(SliceWhere(country, piece) + ": " + e.what());
    return false;
  }
  return BuildSlice(country, piece, rgb, body, mask);
}

bool BuildSlice(int32_t country, int32_t piece, uint32_t rgb, const TTgaImage& body, const TTgaImage& mask) {
  const std::string where = SliceWhere(country, piece);
  try {
    // The bounds are measured on the mask and then used on the body, so the two must match pixel
    // for pixel.
    if (body.Width != mask.Width || body.Height != mask.Height) {
      LogAndTell(where + ": Body.tga and Mask.tga differ in size");
      return false;
    }
    TEdgeRect rect;
    ColorBounds(mask, rgb, rect);
    if (rect.Left > rect.Right) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%06X", rgb & 0xFFFFFF);
      LogAndTell(where + ": no mask pixel of colour " + hex);
      return false;
    }
    // Made only after the checks, so a wrong colour leaves no empty folder behind.
    CreateDirGame(SliceDir(country, piece));
    const std::string slice = PieceFile(country, piece, "Slice.tga"), glow = PieceFile(country, piece, "Glow.tga");
    if (!FileExists(slice)) ExtractRegion(body, mask, rect, rgb, slice);
    if (!FileExists(glow)) {
      TTgaImage cut, outline;
      // Loaded back from its file, so a slice left by an earlier run serves as well as a new one.
      LoadTga(slice, cut, 1);
      MakeOutline(cut, outline, TexturesDir + "\\BlurPen.tga");
      SaveTga(glow, outline, 1);
    }
    // Written last: a folder with its coordinates has its pictures.
    if (!WriteCoords(country, piece, rect)) {
      LogAndTell(where + ": Coords.txt not written");
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    LogAndTell(where + ": " + e.what());
    return false;
  }
}

}  // namespace selv
