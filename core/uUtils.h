#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Types.h"

// Small shared routines: tolerant number and text conversions, text splitting,
// case mapping of 8-bit text, time formatting, 2D geometry, 3-vectors and matrices.
namespace selv {

struct TFloatPoint {
  float X = 0, Y = 0;
};

// left, top, width, height; the right and bottom edges lie outside
struct TPixelRect {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

// rectangle by edges; all four edges lie inside
struct TEdgeRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TVector3 {
  float X = 0, Y = 0, Z = 0;
};

// 4x4 row-major matrix, points are row vectors multiplied on the left
struct TMatrix {
  float m[4][4] = {};
};

struct TColorValue {
  float r = 0, g = 0, b = 0, a = 0;
};

constexpr int32_t LIGHT_DIRECTIONAL = 3;
struct TLight {
  int32_t Type = 0;
  TColorValue Diffuse, Specular, Ambient;
  TVector3 Position, Direction;
  float Range = 0, Falloff = 0, Attenuation0 = 0, Attenuation1 = 0, Attenuation2 = 0, Theta = 0, Phi = 0;
};

constexpr int32_t RES_OK = 0;
constexpr int32_t RES_E_INVALIDARG = plat::gfx::ERR_INVALIDARG;

// Numbers.
int32_t RoundHalfEven(double x);
inline int32_t IntMin(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t IntMax(int32_t a, int32_t b) { return a > b ? a : b; }
inline float FloatMin(float a, float b) { return a < b ? a : b; }
inline float FloatMax(float a, float b) { return a > b ? a : b; }
int32_t ValInt(const std::string& s);
double ValFloat(const std::string& s);
bool StrIsTrue(const std::string& s);
std::string IntToText(int32_t n);
std::string Int64ToText(int64_t n);
// Throws std::overflow_error on more than 16 digits.
int64_t HexToInt64(const std::string& s);

// Text.
// <0, 0, >0 like strcmp, with ASCII letters compared without regard to case.
int CompareAsciiNoCase(const std::string& a, const std::string& b);
bool IsCommentLine(const std::string& s);
void SplitFirst(std::string& s, char sep, std::string& head);
// The next line from lines[i] on that is not a comment: its first word, trimmed, goes to key and
// the rest of the line to rest, and i moves past it. False once the lines run out.
bool NextKeyLine(const std::vector<std::string>& lines, size_t& i, std::string& key, std::string& rest);
std::string TrimSpaces(const std::string& s);
std::string PadLeft(int n, char ch, const std::string& s);
std::string PadRight(int n, char ch, const std::string& s);
int CountChar(const std::string& s, char ch);
void RemoveChar(char ch, std::string& s);
std::string InsertStr(const std::string& sub, const std::string& s, int index);      // 1-based
std::string DeleteStr(const std::string& s, int index, int count);                   // 1-based
std::string LowerCase1251(const std::string& s);
std::string UpperCase1251(const std::string& s);
std::string SecondsToText(int64_t seconds);

// Files: -1 when the file cannot be opened.
int64_t FileSize64(const std::string& gamePath);

// 2D geometry.
bool PointInBox(int32_t x, int32_t y, int32_t left, int32_t top, int32_t width, int32_t height);
bool PointInRect(int32_t x, int32_t y, const TPixelRect& r);
bool PointInBounds(int32_t x, int32_t y, const TEdgeRect& r);
bool RectIntersection(const TEdgeRect& a, const TEdgeRect& b, TEdgeRect& r);
void ShiftRect(TEdgeRect& r, int32_t dx, int32_t dy);
float Distance(float x1, float y1, float x2, float y2);
TFloatPoint LerpPoint(const TFloatPoint& a, const TFloatPoint& b, float t);
// Leaves B unchanged when A and B coincide.
void SetSegmentLength(const TFloatPoint& a, TFloatPoint& b, float len);

// 3-vectors.
TVector3 MakeVector(float x, float y, float z);
TVector3 VecSub(const TVector3& a, const TVector3& b);
TVector3 VecScale(const TVector3& a, float s);
TVector3 VecDiv(const TVector3& a, float s);
float VecLength(const TVector3& a);
TVector3 VecNormalize(const TVector3& a);  // zero vector stays zero
float VecDot(const TVector3& a, const TVector3& b);
TVector3 VecCross(const TVector3& a, const TVector3& b);

// Matrices and lights.
TMatrix MatrixIdentity();
// R = B x A in row-vector terms: a point is transformed by B first, then by A.
void MatrixMultiply(const TMatrix& a, const TMatrix& b, TMatrix& r);
TMatrix MatrixTranslation(float x, float y, float z);
TMatrix MatrixScaling(float x, float y, float z);
TMatrix MatrixRotationZ(float angle);
int32_t MatrixLookAtLH(TMatrix& m, const TVector3& eye, const TVector3& at, const TVector3& up);
int32_t MatrixPerspectiveFovLH(TMatrix& m, float fov, float xFactor, float zNear, float zFar);
TVector3 TransformPoint(const TVector3& p, const TMatrix& m);
void InitDirectionalLight(const TVector3& direction, TLight& light, float r, float g, float b, float range);

}  // namespace selv
