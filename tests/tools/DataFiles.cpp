/*
 * Runs the data generator for the tests and turns the files it writes into plain structures they
 * can check. GeneratedData makes the shared folder on first use; ReadFile or ReadTree then fetches
 * bytes, and the parsers work on those bytes in memory. The text parsers share Lines, IsComment
 * and Words, the binary ones the little-endian readers. A format error is reported either through
 * a false result with a reason in why, or as a failed expectation in the running test.
 */
#include "tests/tools/DataFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace datafiles {

static std::string DatagenPath() {
  if (const char* p = std::getenv("SELV_DATAGEN")) return p;
  return std::string(SELV_BUILD_DIR) + "/bin/datagen";
}

// mkdtemp overwrites the six X's in place, so tmpl holds the real folder name afterwards. The
// caller has to delete the folder.
std::string TempFolder(const std::string& prefix) {
  std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

bool RunDatagen(const std::string& folder) {
  // The quotes keep a path with spaces in one piece; only standard output is dropped, so the
  // generator's error output still shows.
  std::string cmd = "'" + DatagenPath() + "' '" + folder + "' > /dev/null";
  return std::system(cmd.c_str()) == 0;
}

namespace {
struct Generated {
  std::string dir;
  bool ok = false;
  Generated() {
    dir = TempFolder("datagen-a");
    ok = RunDatagen(dir);
  }
  // The preview picture lies beside the folder, not in it, so remove_all does not reach it. The
  // error_code overloads keep a failed removal from throwing out of the destructor.
  ~Generated() {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::remove(dir + "-preview.png", ec);
  }
};
}  // namespace

const std::string& GeneratedData() {
  // Built on the first call and deleted at program exit. The check below runs on every call, so
  // each test that uses the data fails if the generator did.
  static Generated g;
  EXPECT_TRUE(g.ok) << "datagen failed";
  return g.dir;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::map<std::string, std::string> ReadTree(const std::string& root) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) m[fs::relative(e.path(), root).string()] = ReadFile(e.path().string());
  return m;
}

// The uint8_t casts stop a signed char from spreading its sign: bytes 34 12 give 0x1234, and FF 00
// gives 255. The caller must make sure that off + 1 is inside the buffer.
uint32_t U16(const std::string& b, size_t off) { return uint8_t(b[off]) | uint32_t(uint8_t(b[off + 1])) << 8; }
uint32_t U32(const std::string& b, size_t off) { return U16(b, off) | U16(b, off + 2) << 16; }
int32_t I32(const std::string& b, size_t off) { return int32_t(U32(b, off)); }

// Each failing return sets why and yields false through the comma operator. t.px is filled only
// after all checks pass, which LoadTga relies on.
bool ParseTga(const std::string& b, Tga& t, std::string& why) {
  if (b.size() < 18) return why = "shorter than the header", false;
  if (b[0] != 0 || b[1] != 0 || b[2] != 2) return why = "not an uncompressed true-colour TGA without ID", false;
  if (uint8_t(b[16]) != 32) return why = "pixel depth is not 32", false;
  if (b[17] != 0) return why = "image descriptor is not 0 (rows must be bottom-up)", false;
  t.w = int(U16(b, 12));
  t.h = int(U16(b, 14));
  if (t.w <= 0 || t.h <= 0) return why = "empty picture", false;
  size_t n = size_t(t.w) * size_t(t.h) * 4;
  // The 26-byte footer is 8 bytes of offsets and an 18-byte signature, so a 2 x 2 picture must be
  // exactly 18 + 16 + 26 = 60 bytes.
  if (b.size() != 18 + n + 26) return why = "size is not header + pixels + footer", false;
  // The explicit length 18 keeps the closing NUL of the signature in the comparison.
  if (b.compare(18 + n + 8, 18, std::string("TRUEVISION-XFILE.\0", 18)) != 0) return why = "footer missing", false;
  t.px.assign(size_t(t.w) * size_t(t.h), 0);
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x) {
      // Flips the rows: with h = 3, the top row y = 0 is read from file row 2. The bytes B, G, R,
      // A become 0xAARRGGBB.
      size_t o = 18 + (size_t(t.h - 1 - y) * size_t(t.w) + size_t(x)) * 4;
      t.px[size_t(y) * size_t(t.w) + size_t(x)] = uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 |
                                                   uint32_t(uint8_t(b[o + 2])) << 16 |
                                                   uint32_t(uint8_t(b[o + 3])) << 24;
    }
  return true;
}

Tga LoadTga(const std::string& path) {
  Tga t;
  std::string why;
  EXPECT_TRUE(ParseTga(ReadFile(path), t, why)) << path << ": " << why;
  // The expectation does not stop the test, so a failed load yields one transparent pixel and
  // At(0, 0) stays valid.
  if (t.px.empty()) t = Tga{1, 1, {0}};
  return t;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream ss(text);
  std::string l;
  while (std::getline(ss, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// Empty lines count as comments too, so callers may look at l[0] once this returns false.
bool IsComment(const std::string& l) { return l.empty() || l[0] == ';' || l.compare(0, 2, "//") == 0; }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream ss(line);
  std::string s;
  while (ss >> s) w.push_back(s);
  return w;
}

// The number must use up the whole word: "12x" fails because end stops at the x, and the empty
// string is refused separately. v is written even on failure.
static bool WholeInt(const std::string& s, int& v) {
  char* end = nullptr;
  long x = std::strtol(s.c_str(), &end, 10);
  v = int(x);
  return !s.empty() && *end == 0;
}

static bool WholeFloat(const std::string& s) {
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return !s.empty() && *end == 0;
}

std::vector<std::array<int, 4>> ParseUv(const std::string& text) {
  std::vector<std::array<int, 4>> out;
  for (const std::string& l : Lines(text)) {
    if (IsComment(l)) continue;
    std::vector<std::string> w = Words(l);
    std::array<int, 4> r{};
    bool ok = w.size() == 4;
    for (size_t i = 0; ok && i < 4; ++i) ok = WholeInt(w[i], r[i]);
    EXPECT_TRUE(ok) << "bad rectangle line: " << l;
    // A bad line is still added, with zeros for what was not read, so later rectangles keep the
    // index that uvIndex refers to.
    out.push_back(r);
  }
  return out;
}

// Only the five integer keys are stored; the others are just checked. A key that is absent leaves
// its field as it was, so a uvIndex still at -1 shows that the line was missing.
bool ParsePrt(const std::string& text, Prt& p, std::string& why) {
  // How many numbers must follow each key: Wind takes 2, so its line has 3 words.
  static const std::map<std::string, int> kFloats = {
      {"BornRadius", 1}, {"StartSpeed", 1}, {"PartsPerStep", 1}, {"Wind", 2}, {"Grav", 2},
      {"Size", 3},       {"AxisRotate", 3}, {"CenterRotate", 5}};
  static const std::set<std::string> kBools = {"EnableAxisRotate", "EnableCenterRotate"};
  for (const std::string& l : Lines(text)) {
    if (IsComment(l)) continue;
    std::vector<std::string> w = Words(l);
    const std::string& key = w[0];
    auto ints = [&](int& v) { return w.size() == 2 && WholeInt(w[1], v); };
    if (key == "Queue") {
      if (!ints(p.queue)) return why = l, false;
    } else if (key == "Blend") {
      if (!ints(p.blend)) return why = l, false;
    } else if (key == "LifeTime") {
      if (!ints(p.lifeTime)) return why = l, false;
    } else if (key == "Count") {
      if (!ints(p.count)) return why = l, false;
    } else if (key == "UVIndex") {
      if (!ints(p.uvIndex)) return why = l, false;
    } else if (kFloats.count(key)) {
      if (int(w.size()) != kFloats.at(key) + 1) return why = l, false;
      for (size_t i = 1; i < w.size(); ++i)
        if (!WholeFloat(w[i])) return why = l, false;
    } else if (kBools.count(key)) {
      if (w.size() != 2 || (w[1] != "true" && w[1] != "false")) return why = l, false;
    } else if (key == "Colors") {
      if (w.size() != 5) return why = l, false;
      for (size_t i = 1; i < 5; ++i)
        if (w[i].size() != 8 || w[i].find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
          return why = l, false;
    } else {
      return why = "unknown key: " + l, false;
    }
  }
  return true;
}

// The size is fixed: 272 bytes before the glyphs plus room for 256 records of 24 bytes, 272 + 6144
// = 6416. Byte 0 holds the character count n, at most 255, so no record read here passes the end.
// Glyphs are appended, so f should come in empty.
bool ParseItf(const std::string& b, Itf& f, std::string& why) {
  if (b.size() != 6416) return why = "not 6416 bytes", false;
  size_t n = uint8_t(b[0]);
  f.charset = b.substr(1, n);
  f.lineHeight = I32(b, 256);
  for (size_t i = 0; i < n; ++i) {
    size_t o = 272 + i * 24;
    f.glyphs.push_back({I32(b, o), I32(b, o + 4), I32(b, o + 8), I32(b, o + 12), I32(b, o + 16), uint8_t(b[o + 20])});
  }
  return true;
}

Dscr ParseDscr(const std::string& text) {
  Dscr d;
  // 0 until a known header is met; lines before it are skipped.
  int section = 0;
  for (const std::string& l : Lines(text)) {
    if (IsComment(l)) continue;
    if (l[0] == '[') {
      if (l == "[Head]") section = 1;
      if (l == "[Body]") section = 2;
      continue;
    }
    std::vector<std::string> w = Words(l);
    if (section == 1) {
      EXPECT_EQ(w.size(), 2u) << l;
      // The size is tested again because EXPECT_EQ lets the function go on after a mismatch.
      if (w.size() == 2) d.texW = std::stoi(w[0]), d.texH = std::stoi(w[1]);
    } else if (section == 2) {
      std::array<int, 6> r{};
      bool ok = w.size() == 6;
      for (size_t i = 0; ok && i < 6; ++i) ok = WholeInt(w[i], r[i]);
      EXPECT_TRUE(ok) << "bad body line: " << l;
      d.rects.push_back(r);
    }
  }
  return d;
}

std::vector<std::pair<int, uint32_t>> ParseColors(const std::string& text) {
  std::vector<std::pair<int, uint32_t>> out;
  for (const std::string& l : Lines(text)) {
    if (IsComment(l)) continue;
    std::vector<std::string> w = Words(l);
    int idx = 0;
    // At most six hex digits keep the value within 24-bit RGB, and checking them first means stoul
    // below cannot throw.
    bool ok = w.size() == 2 && WholeInt(w[0], idx) && !w[1].empty() && w[1].size() <= 6 &&
              w[1].find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
    EXPECT_TRUE(ok) << "bad colour line: " << l;
    // Unlike in ParseUv, a bad line is left out, as each entry carries its own index.
    if (ok) out.push_back({idx, uint32_t(std::stoul(w[1], nullptr, 16))});
  }
  return out;
}

std::pair<int, int> JpegSize(const std::string& path) {
  std::string b = ReadFile(path);
  if (b.size() < 4 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8) return {0, 0};
  size_t o = 2;
  // Nine bytes from o are needed to read a frame header up to its width, the last at o + 8.
  while (o + 9 < b.size()) {
    if (uint8_t(b[o]) != 0xFF) return {0, 0};
    uint8_t m = uint8_t(b[o + 1]);
    size_t len = size_t(uint8_t(b[o + 2])) << 8 | uint8_t(b[o + 3]);
    // A frame header stores the height (o + 5) before the width (o + 7), both high byte first; the
    // pair is returned as width, height.
    if (m >= 0xC0 && m <= 0xC2)
      return {int(uint8_t(b[o + 7])) << 8 | uint8_t(b[o + 8]), int(uint8_t(b[o + 5])) << 8 | uint8_t(b[o + 6])};
    // The length counts its own two bytes but not the marker's: a segment at 2 with length 16 puts
    // the next marker at 20.
    o += 2 + len;
  }
  return {0, 0};
}

}  // namespace datafiles
