#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

// Codes and records of the graphics device. Numeric values are the ones the game's log lines
// print (render states, stage states, formats, result codes), so those lines read the same.
namespace plat::gfx {

using HRESULT = int32_t;
using Format = int32_t;

constexpr HRESULT hr(uint32_t v) { return static_cast<HRESULT>(v); }

// Result codes.
constexpr HRESULT OK = 0;
constexpr HRESULT ERR_FAIL = hr(0x80004005u);
constexpr HRESULT ERR_OUTOFMEMORY = hr(0x8007000Eu);
constexpr HRESULT ERR_INVALIDARG = hr(0x80070057u);
constexpr HRESULT ERR_OUTOFVIDEOMEMORY = hr(0x8876017Cu);
constexpr HRESULT ERR_WRONGTEXTUREFORMAT = hr(0x88760818u);
constexpr HRESULT ERR_UNSUPPORTEDCOLOROPERATION = hr(0x88760819u);
constexpr HRESULT ERR_UNSUPPORTEDCOLORARG = hr(0x8876081Au);
constexpr HRESULT ERR_UNSUPPORTEDALPHAOPERATION = hr(0x8876081Bu);
constexpr HRESULT ERR_UNSUPPORTEDALPHAARG = hr(0x8876081Cu);
constexpr HRESULT ERR_TOOMANYOPERATIONS = hr(0x8876081Du);
constexpr HRESULT ERR_CONFLICTINGTEXTUREFILTER = hr(0x8876081Eu);
constexpr HRESULT ERR_UNSUPPORTEDFACTORVALUE = hr(0x8876081Fu);
constexpr HRESULT ERR_CONFLICTINGRENDERSTATE = hr(0x88760821u);
constexpr HRESULT ERR_UNSUPPORTEDTEXTUREFILTER = hr(0x88760822u);
constexpr HRESULT ERR_CONFLICTINGTEXTUREPALETTE = hr(0x88760826u);
constexpr HRESULT ERR_DRIVERINTERNALERROR = hr(0x88760827u);
constexpr HRESULT ERR_NOTFOUND = hr(0x88760866u);
constexpr HRESULT ERR_MOREDATA = hr(0x88760867u);
constexpr HRESULT ERR_DEVICELOST = hr(0x88760868u);
constexpr HRESULT ERR_DEVICENOTRESET = hr(0x88760869u);
constexpr HRESULT ERR_NOTAVAILABLE = hr(0x8876086Au);
constexpr HRESULT ERR_INVALIDDEVICE = hr(0x8876086Bu);
constexpr HRESULT ERR_INVALIDCALL = hr(0x8876086Cu);

// Formats used by the device (the full list of names lives in the game's format table).
enum : Format {
  FMT_UNKNOWN = 0,
  FMT_R8G8B8 = 20,
  FMT_A8R8G8B8 = 21,
  FMT_X8R8G8B8 = 22,
  FMT_R5G6B5 = 23,
  FMT_X1R5G5B5 = 24,
  FMT_A1R5G5B5 = 25,
  FMT_A4R4G4B4 = 26,
  FMT_X4R4G4B4 = 30,
};
// Bytes per pixel of a texture or surface format the device stores; 0 for any other.
int32_t FormatPixelBytes(Format f);

// What a state can do to the pixels of an axis-aligned quad drawn over the picture: nothing that
// makes them depend on what they held (kNone: whatever it does to the fragments' colour, their
// alpha is SolidPixels' to find), or keep a fragment from being written or from taking its colour
// whole, as the write gate named, which a quad must pass to count as opaque (DrawCoverage).
enum class WriteGate : uint8_t {
  kNone,
  kStencil,     // a stencil test
  kDepth,       // a depth test
  kClipPlanes,  // user clip planes
  kAlphaTest,   // the alpha test
  kColorMask,   // channels left unwritten
  kFill,        // points or lines in place of the quad
  kCull,        // either triangle culled
  kBlend,       // blending that takes the target's colour
  kStages,      // a stage's result kept apart, or a second stage that samples
};
constexpr int kWriteGates = static_cast<int>(WriteGate::kStages) + 1;

// Every render state and stage state the device names, once, with its number and its write gate.
// The enums and the tables kRenderStates and kStageStates are both made from these lists, so that
// no state can be named, and so translated, without being classified.
#define SELV_RENDER_STATES(X)                 \
  X(ZENABLE, 7, kDepth)                       \
  X(FILLMODE, 8, kFill)                       \
  X(SHADEMODE, 9, kNone)                      \
  X(ZWRITEENABLE, 14, kNone)                  \
  X(ALPHATESTENABLE, 15, kAlphaTest)          \
  X(LASTPIXEL, 16, kNone)                     \
  X(SRCBLEND, 19, kBlend)                     \
  X(DESTBLEND, 20, kBlend)                    \
  X(CULLMODE, 22, kCull)                      \
  X(ZFUNC, 23, kDepth)                        \
  X(ALPHAREF, 24, kAlphaTest)                 \
  X(ALPHAFUNC, 25, kAlphaTest)                \
  X(DITHERENABLE, 26, kNone)                  \
  X(ALPHABLENDENABLE, 27, kBlend)             \
  X(FOGENABLE, 28, kNone)                     \
  X(SPECULARENABLE, 29, kNone)                \
  X(EDGEANTIALIAS, 40, kNone)                 \
  X(STENCILENABLE, 52, kStencil)              \
  X(TEXTUREFACTOR, 60, kNone)                 \
  X(CLIPPING, 136, kNone)                     \
  X(LIGHTING, 137, kNone)                     \
  X(AMBIENT, 139, kNone)                      \
  X(COLORVERTEX, 141, kNone)                  \
  X(NORMALIZENORMALS, 143, kNone)             \
  X(VERTEXBLEND, 151, kNone)                  \
  X(CLIPPLANEENABLE, 152, kClipPlanes)        \
  X(POINTSIZE, 154, kNone)                    \
  X(INDEXEDVERTEXBLENDENABLE, 167, kNone)     \
  X(COLORWRITEENABLE, 168, kColorMask)        \
  X(BLENDOP, 171, kBlend)
// Stage states, classified alike for every stage (a gate looks at the stages it concerns).
#define SELV_STAGE_STATES(X)                  \
  X(COLOROP, 1, kStages)                      \
  X(COLORARG1, 2, kNone)                      \
  X(COLORARG2, 3, kNone)                      \
  X(ALPHAOP, 4, kNone)                        \
  X(ALPHAARG1, 5, kNone)                      \
  X(ALPHAARG2, 6, kNone)                      \
  X(TEXCOORDINDEX, 11, kNone)                 \
  X(ADDRESSU, 13, kNone)                      \
  X(ADDRESSV, 14, kNone)                      \
  X(BORDERCOLOR, 15, kNone)                   \
  X(MAGFILTER, 16, kNone)                     \
  X(MINFILTER, 17, kNone)                     \
  X(MIPFILTER, 18, kNone)                     \
  X(MIPMAPLODBIAS, 19, kNone)                 \
  X(MAXMIPLEVEL, 20, kNone)                   \
  X(MAXANISOTROPY, 21, kNone)                 \
  X(TEXTURETRANSFORMFLAGS, 24, kNone)         \
  X(ADDRESSW, 25, kNone)                      \
  X(COLORARG0, 26, kNone)                     \
  X(ALPHAARG0, 27, kNone)                     \
  X(RESULTARG, 28, kStages)

#define SELV_STATE_ENUM(prefix, name, number, gate) prefix##name = (number),
#define SELV_RENDER_STATE_ENUM(name, number, gate) SELV_STATE_ENUM(RS_, name, number, gate)
#define SELV_STAGE_STATE_ENUM(name, number, gate) SELV_STATE_ENUM(TSS_, name, number, gate)
enum RenderState : uint32_t { SELV_RENDER_STATES(SELV_RENDER_STATE_ENUM) };
enum TextureStageState : uint32_t { SELV_STAGE_STATES(SELV_STAGE_STATE_ENUM) };
#undef SELV_STAGE_STATE_ENUM
#undef SELV_RENDER_STATE_ENUM
#undef SELV_STATE_ENUM
constexpr uint32_t kRenderStateCount = 256;  // states are numbered below this
constexpr uint32_t kStageStateCount = 32;
constexpr uint32_t kStageCount = 2;  // stages the device keeps (0 and 1)

// A named state: its number, its name and its write gate.
struct StateClass {
  uint32_t state;
  const char* name;
  WriteGate gate;
};
#define SELV_STATE_CLASS(name, number, gate) StateClass{number, #name, WriteGate::gate},
inline constexpr StateClass kRenderStates[] = {SELV_RENDER_STATES(SELV_STATE_CLASS)};
inline constexpr StateClass kStageStates[] = {SELV_STAGE_STATES(SELV_STATE_CLASS)};
#undef SELV_STATE_CLASS
// Whether a table lists every state once, each below `count`.
constexpr bool ListsEachOnce(const StateClass* table, size_t n, uint32_t count) {
  for (size_t i = 0; i < n; ++i) {
    if (table[i].state >= count) return false;
    for (size_t j = 0; j < i; ++j)
      if (table[j].state == table[i].state) return false;
  }
  return true;
}
static_assert(ListsEachOnce(kRenderStates, std::size(kRenderStates), kRenderStateCount));
static_assert(ListsEachOnce(kStageStates, std::size(kStageStates), kStageStateCount));

// Values of the states above.
enum : uint32_t {
  FALSE_ = 0, TRUE_ = 1,
  FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3,
  SHADE_FLAT = 1, SHADE_GOURAUD = 2,
  CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3,
  CMP_NEVER = 1, CMP_LESS = 2, CMP_EQUAL = 3, CMP_LESSEQUAL = 4, CMP_GREATER = 5, CMP_NOTEQUAL = 6,
  CMP_GREATEREQUAL = 7, CMP_ALWAYS = 8,
  BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCCOLOR = 3, BLEND_INVSRCCOLOR = 4, BLEND_SRCALPHA = 5,
  BLEND_INVSRCALPHA = 6, BLEND_DESTALPHA = 7, BLEND_INVDESTALPHA = 8, BLEND_DESTCOLOR = 9,
  BLEND_INVDESTCOLOR = 10,
  BLENDOP_ADD = 1, BLENDOP_SUBTRACT = 2, BLENDOP_REVSUBTRACT = 3, BLENDOP_MIN = 4, BLENDOP_MAX = 5,
  TOP_DISABLE = 1, TOP_SELECTARG1 = 2, TOP_SELECTARG2 = 3, TOP_MODULATE = 4, TOP_MODULATE2X = 5,
  TOP_MODULATE4X = 6, TOP_ADD = 7, TOP_ADDSIGNED = 8, TOP_SUBTRACT = 10,
  TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2, TA_TFACTOR = 3, TA_TEMP = 5, TA_COMPLEMENT = 0x10,
  TA_ALPHAREPLICATE = 0x20,
  TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3,
  TADDRESS_WRAP = 1, TADDRESS_MIRROR = 2, TADDRESS_CLAMP = 3, TADDRESS_BORDER = 4,
  TTFF_DISABLE = 0,
  VBF_DISABLE = 0,
};

enum TransformType : uint32_t { TS_VIEW = 2, TS_PROJECTION = 3, TS_WORLD = 256 };

enum PrimitiveType : uint32_t {
  PT_POINTLIST = 1,
  PT_LINELIST = 2,
  PT_LINESTRIP = 3,
  PT_TRIANGLELIST = 4,
  PT_TRIANGLESTRIP = 5,
  PT_TRIANGLEFAN = 6,
};

enum ResourceType : uint32_t { RTYPE_SURFACE = 1, RTYPE_TEXTURE = 3, RTYPE_VERTEXBUFFER = 6 };

enum : uint32_t {
  POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2,
  USAGE_RENDERTARGET = 0x1, USAGE_WRITEONLY = 0x8,
  CLEAR_TARGET = 0x1, CLEAR_ZBUFFER = 0x2, CLEAR_STENCIL = 0x4,
  PRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1,
  SWAPEFFECT_DISCARD = 1, SWAPEFFECT_FLIP = 2, SWAPEFFECT_COPY = 3,
  DEVTYPE_HAL = 1,
  CREATE_FPU_PRESERVE = 0x2, CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
  LIGHT_POINT = 1, LIGHT_SPOT = 2, LIGHT_DIRECTIONAL = 3,
};

// Flexible vertex format bits.
enum : uint32_t {
  FVF_XYZ = 0x002, FVF_XYZRHW = 0x004, FVF_POSITION_MASK = 0x00E,
  FVF_NORMAL = 0x010, FVF_DIFFUSE = 0x040, FVF_SPECULAR = 0x080,
  FVF_TEX1 = 0x100, FVF_TEXCOUNT_MASK = 0xF00,
};
// Where a vertex of an FVF code holds each of its elements, in bytes from the vertex's start:
// the position (x, y, z, and 1/w for screen-space vertices), then the normal, the diffuse and
// specular colours and one set of texture coordinates, each where the code has it. stride: 0
// when the device cannot draw the code (the offsets are still those its bits give).
struct VertexLayout {
  bool rhw = false, normal = false, diffuse = false, specular = false, texCoords = false;
  uint32_t normalAt = 0, diffuseAt = 0, specularAt = 0, texCoordAt = 0;
  uint32_t stride = 0;
};
constexpr VertexLayout VertexLayoutOf(uint32_t fvf) {
  VertexLayout l;
  const uint32_t position = fvf & FVF_POSITION_MASK;
  l.rhw = position == FVF_XYZRHW;
  l.normal = (fvf & FVF_NORMAL) != 0;
  l.diffuse = (fvf & FVF_DIFFUSE) != 0;
  l.specular = (fvf & FVF_SPECULAR) != 0;
  const uint32_t texSets = (fvf & FVF_TEXCOUNT_MASK) >> 8;
  l.texCoords = texSets != 0;
  uint32_t at = l.rhw ? 16 : 12;
  l.normalAt = at;
  at += l.normal ? 12 : 0;
  l.diffuseAt = at;
  at += l.diffuse ? 4 : 0;
  l.specularAt = at;
  at += l.specular ? 4 : 0;
  l.texCoordAt = at;
  at += 8 * texSets;
  const bool drawable = (position == FVF_XYZ || position == FVF_XYZRHW) && texSets <= 1 &&
                        !(fvf & ~(FVF_POSITION_MASK | FVF_NORMAL | FVF_DIFFUSE | FVF_SPECULAR | FVF_TEXCOUNT_MASK));
  l.stride = drawable ? at : 0;
  return l;
}
// Stride in bytes of an FVF code the device draws; 0 when it cannot draw that code.
constexpr int32_t FvfStride(uint32_t fvf) { return static_cast<int32_t>(VertexLayoutOf(fvf).stride); }

// Capability bits the game reads.
enum : uint32_t {
  CAPS2_CANRENDERWINDOWED = 0x80000,
  PMISCCAPS_CULLNONE = 0x10, PMISCCAPS_NULLREFERENCE = 0x1000,
  PTEXTURECAPS_PERSPECTIVE = 0x1, PTEXTURECAPS_POW2 = 0x2, PTEXTURECAPS_ALPHA = 0x4,
  PTEXTURECAPS_SQUAREONLY = 0x20, PTEXTURECAPS_MIPMAP = 0x4000,
  PTADDRESSCAPS_WRAP = 0x1, PTADDRESSCAPS_MIRROR = 0x2, PTADDRESSCAPS_CLAMP = 0x4,
  PTFILTERCAPS_MINFPOINT = 0x100, PTFILTERCAPS_MINFLINEAR = 0x200, PTFILTERCAPS_MIPFPOINT = 0x10000,
  PTFILTERCAPS_MIPFLINEAR = 0x20000, PTFILTERCAPS_MAGFPOINT = 0x1000000, PTFILTERCAPS_MAGFLINEAR = 0x2000000,
  PSHADECAPS_COLORFLATRGB = 0x8, PSHADECAPS_COLORGOURAUDRGB = 0x8000,
};

// The capabilities record: 53 32-bit words in this order (floats are stored as their bits).
struct Caps {
  uint32_t DeviceType = DEVTYPE_HAL, AdapterOrdinal = 0, Caps_ = 0, Caps2 = 0, Caps3 = 0, PresentationIntervals = 0,
           CursorCaps = 0, DevCaps = 0, PrimitiveMiscCaps = 0, RasterCaps = 0, ZCmpCaps = 0, SrcBlendCaps = 0,
           DestBlendCaps = 0, AlphaCmpCaps = 0, ShadeCaps = 0, TextureCaps = 0, TextureFilterCaps = 0,
           CubeTextureFilterCaps = 0, VolumeTextureFilterCaps = 0, TextureAddressCaps = 0,
           VolumeTextureAddressCaps = 0, LineCaps = 0, MaxTextureWidth = 0, MaxTextureHeight = 0,
           MaxVolumeExtent = 0, MaxTextureRepeat = 0, MaxTextureAspectRatio = 0, MaxAnisotropy = 0;
  float MaxVertexW = 0, GuardBandLeft = 0, GuardBandTop = 0, GuardBandRight = 0, GuardBandBottom = 0,
        ExtentsAdjust = 0;
  uint32_t StencilCaps = 0, FVFCaps = 0, TextureOpCaps = 0, MaxTextureBlendStages = 0, MaxSimultaneousTextures = 0,
           VertexProcessingCaps = 0, MaxActiveLights = 0, MaxUserClipPlanes = 0, MaxVertexBlendMatrices = 0,
           MaxVertexBlendMatrixIndex = 0;
  float MaxPointSize = 0;
  uint32_t MaxPrimitiveCount = 0, MaxVertexIndex = 0, MaxStreams = 0, MaxStreamStride = 0, VertexShaderVersion = 0,
           MaxVertexShaderConst = 0, PixelShaderVersion = 0;
  float MaxPixelShaderValue = 0;
};
constexpr int kCapsWords = 53;
static_assert(sizeof(Caps) == kCapsWords * 4);
// The record as its 53 words.
void CapsWords(const Caps& c, uint32_t out[kCapsWords]);

struct DisplayMode {
  uint32_t Width = 0, Height = 0, RefreshRate = 0;
  ::plat::gfx::Format Format = FMT_UNKNOWN;
};

struct AdapterIdentifier {
  std::string Driver, Description;
  uint32_t DriverVersionHigh = 0, DriverVersionLow = 0;  // the 64-bit version as two halves
  uint32_t VendorId = 0, DeviceId = 0, SubSysId = 0, Revision = 0;
};

struct PresentParams {
  uint32_t BackBufferWidth = 0, BackBufferHeight = 0;
  Format BackBufferFormat = FMT_UNKNOWN;
  uint32_t BackBufferCount = 0;
  uint32_t MultiSampleType = 0;
  uint32_t SwapEffect = SWAPEFFECT_COPY;
  void* DeviceWindow = nullptr;  // the SDL window (opaque); 0 = the window given at creation
  bool Windowed = true;
  bool EnableAutoDepthStencil = false;
  Format AutoDepthStencilFormat = FMT_UNKNOWN;
  uint32_t Flags = 0;
  uint32_t FullScreenRefreshRate = 0;
  uint32_t PresentationInterval = 0;
};

struct SurfaceDesc {
  ::plat::gfx::Format Format = FMT_UNKNOWN;
  ResourceType Type = RTYPE_SURFACE;
  uint32_t Usage = 0, Pool = 0, Width = 0, Height = 0;
};

struct LockedRect {
  int32_t Pitch = 0;
  void* Bits = nullptr;
};

// Row-major 4x4 matrix; points are row vectors multiplied on the left.
struct Matrix {
  float m[4][4] = {};
};
Matrix IdentityMatrix();

struct ColorValue {
  float r = 0, g = 0, b = 0, a = 0;
};
// An A,R,G,B colour word as red, green, blue and alpha from 0 to 1.
inline void ArgbToFloats(uint32_t c, float out[4]) {
  out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(c & 0xFF) / 255.0f;
  out[3] = static_cast<float>(c >> 24) / 255.0f;
}
struct Vector3 {
  float x = 0, y = 0, z = 0;
};
struct Light {
  uint32_t Type = LIGHT_DIRECTIONAL;
  ColorValue Diffuse, Specular, Ambient;
  Vector3 Position, Direction;
  float Range = 0, Falloff = 0, Attenuation0 = 0, Attenuation1 = 0, Attenuation2 = 0, Theta = 0, Phi = 0;
};
static_assert(sizeof(Light) == 104);
struct Material {
  ColorValue Diffuse, Ambient, Specular, Emissive;
  float Power = 0;
};

}  // namespace plat::gfx
