#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Readers for the files of the generated data set, written from the formats the game reads.
namespace datafiles {

// The generator's output for this test program: written once into a temporary folder.
const std::string& GeneratedData();
bool RunDatagen(const std::string& folder);
std::string TempFolder(const std::string& prefix);

std::string ReadFile(const std::string& path);
// Every file below root, by relative path.
std::map<std::string, std::string> ReadTree(const std::string& root);
uint32_t U16(const std::string& b, size_t off);
uint32_t U32(const std::string& b, size_t off);
int32_t I32(const std::string& b, size_t off);

// 32-bit uncompressed TGA, bottom row first; At() counts rows from the top.
struct Tga {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // top-down ARGB
  uint32_t At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};
bool ParseTga(const std::string& bytes, Tga& out, std::string& why);
Tga LoadTga(const std::string& path);  // fails the current test when unreadable

// Lines of text with the CR of a CR LF ending removed.
std::vector<std::string> Lines(const std::string& text);
bool IsComment(const std::string& line);
std::vector<std::string> Words(const std::string& line);

// "x1 y1 x2 y2" rectangles of Particles.uv.
std::vector<std::array<int, 4>> ParseUv(const std::string& text);

struct Prt {
  int queue = 0, blend = 0, lifeTime = 0, count = 0, uvIndex = -1;
};
// Checks the grammar strictly: known keys, numbers that read whole, four colour words of eight hex digits.
bool ParsePrt(const std::string& text, Prt& out, std::string& why);

struct ItfGlyph {
  int x = 0, y = 0, w = 0, h = 0, yOffset = 0, rotated = 0;
};
struct Itf {
  std::string charset;
  int lineHeight = 0;
  std::vector<ItfGlyph> glyphs;  // one per charset character
};
bool ParseItf(const std::string& bytes, Itf& out, std::string& why);

struct Dscr {
  int texW = 1, texH = 1;
  std::vector<std::array<int, 6>> rects;  // X Y W H DX DY
};
Dscr ParseDscr(const std::string& text);

// "!Colors.txt": index and hexadecimal RGB per line.
std::vector<std::pair<int, uint32_t>> ParseColors(const std::string& text);

// Width and height from a JPEG's frame header; (0, 0) when there is none.
std::pair<int, int> JpegSize(const std::string& path);

}  // namespace datafiles
