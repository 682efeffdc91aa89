/*
 * Converts, splits and pads text, tests and clips rectangles, and builds the vectors and matrices
 * of a left-handed 3D view. The number parsers read as far as the text makes sense and return what
 * they have, whereas HexToInt64 throws on overlong input. NextKeyLine walks a list of lines by
 * combining IsCommentLine, SplitFirst and TrimSpaces. The matrix builders start from the identity
 * or a zeroed matrix and follow the row-vector layout that TransformPoint applies, so translation
 * sits in the fourth row. Apart from the file size query, the routines work only on their
 * arguments.
 */
#include "core/uUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/uPaths.h"

namespace selv {

int32_t RoundHalfEven(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

// Skips leading spaces, then takes an optional sign and an optional hex prefix: "$1F", "x1F" and
// "0x1F" all give 31. Text without digits gives 0.
int32_t ValInt(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < n && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  int64_t v = 0;
  for (; i < n; ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return static_cast<int32_t>(v);  // stopped early: the sign is not applied
    int64_t nv = v * base + d;
    // A digit that would pass the 32-bit maximum is dropped and parsing ends there, so
    // "2147483648" gives 214748364.
    if (nv > 2147483647LL) return static_cast<int32_t>(v);
    v = nv;
  }
  return static_cast<int32_t>(neg ? -v : v);
}

// Accepts only '.' as the decimal point, whatever the locale, and ignores whatever follows the
// number: "1.5e2abc" gives 150.
double ValFloat(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  long double v = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  if (i < n && s[i] == '.') {
    ++i;
    long double scale = 0.1L;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      v += (s[i++] - '0') * scale;
      scale /= 10;
    }
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) eneg = s[i++] == '-';
    int e = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9' && e < 10000) e = e * 10 + (s[i++] - '0');
    v *= std::pow(10.0L, eneg ? -e : e);
  }
  return static_cast<double>(neg ? -v : v);
}

// The match is exact and case-sensitive, so "True" and "yes" count as false.
bool StrIsTrue(const std::string& s) { return s == "true" || s == "1"; }

std::string IntToText(int32_t n) { return std::to_string(n); }
std::string Int64ToText(int64_t n) { return std::to_string(n); }

// Works from the last digit to the first with unsigned arithmetic, which wraps instead of
// overflowing. Sixteen digits fill all 64 bits, so "FFFFFFFFFFFFFFFF" comes back as -1.
int64_t HexToInt64(const std::string& s) {
  static const std::string digits = "0123456789ABCDEF";
  if (s.size() > 16) throw std::overflow_error("HexToInt64: too many digits");
  uint64_t v = 0, p = 1;
  for (size_t k = s.size(); k-- > 0;) {
    char c = s[k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    size_t pos = digits.find(c);
    int64_t d = pos == std::string::npos ? -1 : static_cast<int64_t>(pos);
    v += static_cast<uint64_t>(d) * p;
    p *= 16;
  }
  return static_cast<int64_t>(v);
}

int CompareAsciiNoCase(const std::string& a, const std::string& b) {
  // Folding through unsigned char makes bytes from 128 up sort after ASCII, whether or not plain
  // char is signed.
  auto fold = [](char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
  };
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text is a prefix of the other, the shorter sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Empty lines count as comments, and the marker must be the very first character: an indented ';'
// does not make a comment line.
bool IsCommentLine(const std::string& s) {
  return s.empty() || s[0] == ';' || (s.size() >= 2 && s[0] == '/' && s[1] == '/');
}

bool NextKeyLine(const std::vector<std::string>& lines, size_t& i, std::string& key, std::string& rest) {
  while (i < lines.size()) {
    rest = lines[i++];
    if (IsCommentLine(rest)) continue;
    SplitFirst(rest, ' ', key);
    key = TrimSpaces(key);
    return true;
  }
  return false;
}

// Skips leading separators but removes just one after the head: "  a  b" split at a space gives
// head "a" and leaves " b". Without a further separator the head takes the remaining text and s
// becomes empty.
void SplitFirst(std::string& s, char sep, std::string& head) {
  size_t i = 0;
  while (i < s.size() && s[i] == sep) ++i;
  size_t j = s.find(sep, i);
  if (j == std::string::npos) {
    head = s.substr(i);
    s.clear();
  } else {
    head = s.substr(i, j - i);
    s = s.substr(j + 1);
  }
}

std::string TrimSpaces(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// Never truncates: a text already n characters or longer is returned whole.
std::string PadLeft(int n, char ch, const std::string& s) {
  int k = n - static_cast<int>(s.size());
  return k > 0 ? std::string(k, ch) + s : s;
}

std::string PadRight(int n, char ch, const std::string& s) {
  int k = n - static_cast<int>(s.size());
  return k > 0 ? s + std::string(k, ch) : s;
}

int CountChar(const std::string& s, char ch) {
  int c = 0;
  for (char x : s) c += x == ch;
  return c;
}

void RemoveChar(char ch, std::string& s) {
  std::string r;
  for (char x : s)
    if (x != ch) r += x;
  s = r;
}

// An index below 1 inserts at the front, and one past the end appends.
std::string InsertStr(const std::string& sub, const std::string& s, int index) {
  if (index < 1) index = 1;
  size_t pos = static_cast<size_t>(index - 1);
  if (pos > s.size()) pos = s.size();
  return s.substr(0, pos) + sub + s.substr(pos);
}

// Deleting 3 characters from index 2 turns "abcdef" into "aef". A count reaching past the end cuts
// the whole tail, and an index outside the text changes nothing.
std::string DeleteStr(const std::string& s, int index, int count) {
  if (index < 1 || count <= 0 || static_cast<size_t>(index) > s.size()) return s;
  size_t pos = static_cast<size_t>(index - 1);
  return s.substr(0, pos) + (pos + count < s.size() ? s.substr(pos + count) : std::string());
}

// Both letter ranges, 65..90 and 192..223, lie exactly 32 below their lower-case forms; other
// bytes pass through unchanged. Unsigned values are needed for the upper range to compare
// correctly.
std::string LowerCase1251(const std::string& s) {
  std::string r = s;
  for (char& c : r) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 65 && u <= 90) || (u >= 192 && u <= 223)) c = static_cast<char>(u + 32);
  }
  return r;
}

std::string UpperCase1251(const std::string& s) {
  std::string r = s;
  for (char& c : r) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 97 && u <= 122) || u >= 224) c = static_cast<char>(u - 32);
  }
  return r;
}

// Hours are not wrapped at 24, so 90061 seconds read "25:01:01". Negative times show as zero.
std::string SecondsToText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  int64_t h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(h), static_cast<long long>(m),
                static_cast<long long>(s));
  return buf;
}

int64_t FileSize64(const std::string& gamePath) {
  FILE* f = std::fopen(ResolvePath(gamePath).c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}

// The far edges count as inside, unlike in PointInRect: with left 10 and width 5, x = 15 is a hit
// here, while PointInRect stops at 14.
bool PointInBox(int32_t x, int32_t y, int32_t left, int32_t top, int32_t width, int32_t height) {
  return left <= x && x <= left + width && top <= y && y <= top + height;
}

bool PointInRect(int32_t x, int32_t y, const TPixelRect& r) {
  return r.X <= x && x <= r.X + r.Width - 1 && r.Y <= y && y <= r.Y + r.Height - 1;
}

bool PointInBounds(int32_t x, int32_t y, const TEdgeRect& r) {
  return r.Left <= x && x <= r.Right && r.Top <= y && y <= r.Bottom;
}

// Since edges belong to the rectangle, two that merely touch still intersect: spans 0..10 and
// 10..20 share column 10. On false, r keeps its old value, so callers must check the result before
// using it.
bool RectIntersection(const TEdgeRect& a, const TEdgeRect& b, TEdgeRect& r) {
  if (PointInBounds(a.Left, a.Top, b) && PointInBounds(a.Right, a.Bottom, b)) {
    r = a;
    return true;
  }
  if (PointInBounds(b.Left, b.Top, a) && PointInBounds(b.Right, b.Bottom, a)) {
    r = b;
    return true;
  }
  TEdgeRect t{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  if (t.Left > t.Right || t.Top > t.Bottom) return false;
  r = t;
  return true;
}

void ShiftRect(TEdgeRect& r, int32_t dx, int32_t dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

float Distance(float x1, float y1, float x2, float y2) { return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)); }

// t is not clamped; values outside 0..1 extrapolate beyond the two points.
TFloatPoint LerpPoint(const TFloatPoint& a, const TFloatPoint& b, float t) {
  return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// Moves b along the line from a until the distance is len: a (0,0), b (3,4) and len 10 give (6,8).
// A negative len puts b on the opposite side of a.
void SetSegmentLength(const TFloatPoint& a, TFloatPoint& b, float len) {
  float l = Distance(a.X, a.Y, b.X, b.Y);
  if (l == 0) return;
  b.X = a.X + (b.X - a.X) * len / l;
  b.Y = a.Y + (b.Y - a.Y) * len / l;
}

TVector3 MakeVector(float x, float y, float z) { return {x, y, z}; }
TVector3 VecSub(const TVector3& a, const TVector3& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TVector3 VecScale(const TVector3& a, float s) { return {a.X * s, a.Y * s, a.Z * s}; }
TVector3 VecDiv(const TVector3& a, float s) { return {a.X / s, a.Y / s, a.Z / s}; }
float VecLength(const TVector3& a) { return std::sqrt(a.X * a.X + a.Y * a.Y + a.Z * a.Z); }
TVector3 VecNormalize(const TVector3& a) {
  float l = VecLength(a);
  return l == 0 ? a : VecDiv(a, l);
}
float VecDot(const TVector3& a, const TVector3& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
TVector3 VecCross(const TVector3& a, const TVector3& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

TMatrix MatrixIdentity() {
  TMatrix m;
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
  return m;
}

void MatrixMultiply(const TMatrix& a, const TMatrix& b, TMatrix& r) {
  // Building the product in a temporary lets r be the same matrix as a or b.
  TMatrix t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[k][j] * b.m[i][k];
      t.m[i][j] = s;
    }
  r = t;
}

TMatrix MatrixTranslation(float x, float y, float z) {
  TMatrix m = MatrixIdentity();
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

TMatrix MatrixScaling(float x, float y, float z) {
  TMatrix m = MatrixIdentity();
  m.m[0][0] = x;
  m.m[1][1] = y;
  m.m[2][2] = z;
  return m;
}

// The angle is in radians. With row vectors, (1,0) becomes (cos, sin), so a quarter turn takes +X
// to +Y.
TMatrix MatrixRotationZ(float angle) {
  TMatrix m = MatrixIdentity();
  float c = std::cos(angle), s = std::sin(angle);
  m.m[0][0] = c;
  m.m[0][1] = s;
  m.m[1][0] = -s;
  m.m[1][1] = c;
  return m;
}

// Builds the view matrix from three perpendicular unit axes. On an error return m is left
// untouched.
int32_t MatrixLookAtLH(TMatrix& m, const TVector3& eye, const TVector3& at, const TVector3& up) {
  TVector3 view = VecSub(at, eye);
  float len = VecLength(view);
  if (len < 1e-6f) return RES_E_INVALIDARG;
  view = VecDiv(view, len);
  // Removing the part of up that lies along the view makes the two perpendicular. If nothing is
  // left, up was parallel to the view, and the Y axis and then the Z axis are tried instead.
  TVector3 u = VecSub(up, VecScale(view, VecDot(up, view)));
  if (VecLength(u) < 1e-6f) {
    u = VecSub(MakeVector(0, 1, 0), VecScale(view, view.Y));
    if (VecLength(u) < 1e-6f) {
      u = VecSub(MakeVector(0, 0, 1), VecScale(view, view.Z));
      if (VecLength(u) < 1e-6f) return RES_E_INVALIDARG;
    }
  }
  u = VecDiv(u, VecLength(u));
  TVector3 right = VecCross(u, view);
  m = TMatrix{};
  m.m[0][0] = right.X; m.m[0][1] = u.X; m.m[0][2] = view.X;
  m.m[1][0] = right.Y; m.m[1][1] = u.Y; m.m[1][2] = view.Y;
  m.m[2][0] = right.Z; m.m[2][1] = u.Z; m.m[2][2] = view.Z;
  // These offsets bring the eye to the origin after the rotation.
  m.m[3][0] = -VecDot(eye, right);
  m.m[3][1] = -VecDot(eye, u);
  m.m[3][2] = -VecDot(eye, view);
  m.m[3][3] = 1;
  return RES_OK;
}

// fov is the full vertical angle in radians, and xFactor scales the horizontal axis relative to
// it. Nearly equal planes or a vanishing sine are refused before they reach a division.
int32_t MatrixPerspectiveFovLH(TMatrix& m, float fov, float xFactor, float zNear, float zFar) {
  if (std::fabs(zFar - zNear) < 0.01f || std::fabs(std::sin(fov / 2)) < 0.01f) return RES_E_INVALIDARG;
  float c = std::cos(fov / 2) / std::sin(fov / 2);
  float q = zFar / (zFar - zNear);
  m = TMatrix{};
  m.m[0][0] = xFactor * c;
  m.m[1][1] = c;
  m.m[2][2] = q;
  m.m[2][3] = 1;
  // Together with q this maps depth zNear to 0 and zFar to 1 after the divide by w, which the 1 in
  // m[2][3] sets to the view depth.
  m.m[3][2] = -zNear * q;
  return RES_OK;
}

TVector3 TransformPoint(const TVector3& p, const TMatrix& m) {
  float v[4] = {p.X, p.Y, p.Z, 1};
  float r[4] = {};
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) r[j] += v[k] * m.m[k][j];
  // The divide by w matters for projections; a w of 0 skips it, and the coordinates are returned
  // undivided.
  if (r[3] != 0 && r[3] != 1) return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
  return {r[0], r[1], r[2]};
}

void InitDirectionalLight(const TVector3& direction, TLight& light, float r, float g, float b, float range) {
  // Starting from a blank light clears any settings left from earlier use. The direction is then
  // stored at unit length.
  light = TLight{};
  light.Type = LIGHT_DIRECTIONAL;
  light.Diffuse = {r, g, b, 0};
  light.Direction = VecNormalize(direction);
  light.Range = range;
}

}  // namespace selv
