/*
 * Keeps vertex lists in memory, copies them to device buffers and draws them, with a textured quad
 * built on top. A visual needs its primitive type and vertex format first, then a count, which
 * sizes the list, and then CreateVertexBuffer. Setters of corners, coordinates and colours change
 * only the list in memory; the device sees them after an upload. Because the list outlives the
 * device buffer, RestoreDeviceObjects can rebuild the buffer from it. Draw goes through
 * PrepareDraw and then DrawPrimitives.
 */
#include "render/uVisual.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/uErrorLog.h"
#include "core/uOptions.h"
#include "render/uTex.h"

namespace selv {

// ---- TVertexBytes ----

namespace {
constexpr size_t kMappedFrom = 256 * 1024;  // smaller lists come from the heap, zeroed
}  // namespace

// Drops the old bytes; the new ones read as zero whichever way they are obtained.
void TVertexBytes::Reset(size_t n) {
  Release();
  if (n == 0) return;
  if (n >= kMappedFrom) {
    // Anonymous pages arrive zeroed and normally take physical memory only once touched, so a
    // large list need not be cleared by hand.
    void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      bytes_ = static_cast<uint8_t*>(p);
      mapped_ = true;
    }
  }
  // Also the fallback when mapping fails. mapped_ is then still false, so Release picks free and
  // not munmap.
  if (!bytes_) bytes_ = static_cast<uint8_t*>(std::calloc(n, 1));
  if (!bytes_) throw std::bad_alloc();
  size_ = n;
}

// Clearing all three fields makes a repeated call harmless, as free accepts a null pointer.
void TVertexBytes::Release() {
  if (mapped_)
    ::munmap(bytes_, size_);
  else
    std::free(bytes_);
  bytes_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

// ---- TVisual ----

TVisual::~TVisual() = default;

void TVisual::SetPrimitiveType(int32_t type) { PrimType = type; }

// Has to precede setting a count, because AllocateVertices multiplies by the Stride stored here.
void TVisual::SetVertexFormat(uint8_t format) {
  VertexFormat = format;
  FVF = GetVertexShader(format);
  Stride = GetVertexSize(format);
}

void TVisual::AllocateVertices(int32_t n) {
  BufferBytes = n * Stride;
  Vertices.Reset(BufferBytes > 0 ? static_cast<size_t>(BufferBytes) : 0);
}

// A zero count is reported but still applied, leaving an empty list. The device buffer keeps its
// old size until CreateVertexBuffer is called, so call that before the next upload.
void TVisual::SetVertexCount(int32_t n) {
  if (n == 0) LogAndTell("Vertex count equal zero");
  VertexCount = n;
  PrimCount = GetPrimitiveCount(PrimType, n);
  AllocateVertices(n);
}

void TVisual::SetPrimitiveCount(int32_t n) {
  if (n == 0) LogAndTell("Primitive count equal zero");
  PrimCount = n;
  VertexCount = GetVertexCount(PrimType, n);
  AllocateVertices(VertexCount);
}

void TVisual::CreateVertexBuffer() {
  VertexBuffer.reset();
  // An empty list gets no buffer (the device refuses a zero-byte one); nothing is drawn then.
  if (BufferBytes <= 0) return;
  CheckResult(DevCreateVertexBuffer(BufferBytes, kUsageWriteOnly, FVF, kPoolManaged, VertexBuffer));
}

// Does nothing here; a derived class overrides it to rebuild its list.
void TVisual::UpdateVertices() {}

void TVisual::UploadVertices() { UploadBytes(BufferBytes); }

// Sends only the leading vertices that n primitives need. PrimCount is not changed, so drawing
// still covers the whole count.
void TVisual::UploadPrimitives(int32_t n) {
  int32_t bytes = GetVertexCount(PrimType, n) * Stride;
  UploadBytes(bytes < BufferBytes ? bytes : BufferBytes);  // never past the list
}

bool TVisual::UploadBytes(int32_t bytes) {
  // Having no buffer is not a failure: the data stays in the list, and RestoreDeviceObjects
  // uploads it later.
  if (!VertexBuffer || bytes <= 0) return true;
  uint8_t* data = nullptr;
  int32_t hr = DevLockVertexBuffer(VertexBuffer.get(), 0, bytes, data);
  CheckResult(hr);
  if (hr < 0 || !data) return false;
  std::memcpy(data, Vertices.data(), bytes);
  CheckResult(DevUnlockVertexBuffer(VertexBuffer.get()));
  return true;
}

void TVisual::DrawPrimitives() {
  if (!VertexBuffer || PrimCount <= 0) return;
  CheckResult(DevDrawPrimitive(PrimType, 0, PrimCount));
}

int32_t TVisual::RestoreDeviceObjects() {
  CreateVertexBuffer();
  UploadVertices();
  return 0;
}

// Only the device buffer goes; the vertex list stays for the next restore.
void TVisual::InvalidateDeviceObjects() { VertexBuffer.reset(); }

void TVisual::PrepareStreamAndBlocks() {
  CheckResult(DevSetStreamSource(0, VertexBuffer.get(), Stride));
  CheckResult(DevSetVertexShader(FVF));
  // Applied in this order, so a later block prevails where two set the same state. Zero means no
  // block.
  for (int32_t sb : {StateBlock1, StateBlock2, StateBlock3})
    if (sb != 0) DevApplyBlock(sb);
}

void TVisual::PrepareDraw() {
  PrepareStreamAndBlocks();
  TMatrix m;
  GetWorldMatrix(m);
  CheckResult(DevSetTransform(kTransformWorld, m));
}

void TVisual::Draw() {
  if (!Visible) return;
  PrepareDraw();
  DrawPrimitives();
}

// ---- helpers ----

float PixelXAny(int32_t i) { return i >= 0 && i < ScreenWidth && i < kPixelTableSize ? PixelX(i) : CalcPixelX(i); }
// The table serves only rows that are both on the screen and within its size; other positions,
// negative ones included, are calculated.
float PixelYAny(int32_t j) { return j >= 0 && j < ScreenHeight && j < kPixelTableSize ? PixelY(j) : CalcPixelY(j); }

float PixelCornerX(int32_t x) {
  return static_cast<float>(static_cast<double>(x - Options.HalfWidth) * UnitsPerPixel - HalfPixel);
}
float PixelCornerY(int32_t y) {
  // Screen y grows downward and world y upward, so the difference is reversed and the half pixel
  // is added, where PixelCornerX subtracts it. At y = HalfHeight the result is just HalfPixel.
  return static_cast<float>(static_cast<double>(Options.HalfHeight - y) * UnitsPerPixel + HalfPixel);
}

TDevTexture* TexOfIndex(int32_t index) { return TexArr ? TexArr->TextureOf(index) : nullptr; }

namespace {
const TTexRec& EntryOf(int32_t index) {
  // Stands in while there is no texture table, so callers can read sizes without a null test.
  static const TTexRec none;
  return TexArr ? TexArr->Entry(index) : none;
}
// u / size, 0 for an empty entry.
float Frac(int32_t v, int32_t size) { return size > 0 ? static_cast<float>(v) / size : 0.0f; }
}  // namespace

// ---- TTexRect ----

TTexRect::TTexRect() {
  // The type and format come before the count, which needs both, and the buffer comes last because
  // it takes its size from the list.
  SetPrimitiveType(ptTriangleStrip);
  SetVertexFormat(vtColorTex);
  SetVertexCount(4);
  CreateVertexBuffer();
  StateBlock1 = 0;
  Color = 0xFFFFFFFF;
}

void TTexRect::PrepareDraw() {
  // The base call comes first so that its state blocks cannot replace the texture chosen below.
  TVisual::PrepareDraw();
  DevSetTexture(0, TexOfIndex(TexIndex));
}

void TTexRect::SetCorners(float l, float t, float r, float b) { SetQuadCorners<TColorTexVertex>(l, t, r, b); }

void TTexRect::SetCornerUVs(float u1, float v1, float u2, float v2) {
  TColorTexVertex* v = V();
  // Strip order is top-left, top-right, bottom-left, bottom-right; the corner positions must
  // follow the same order.
  v[0].U = u1, v[0].V = v1;
  v[1].U = u2, v[1].V = v1;
  v[2].U = u1, v[2].V = v2;
  v[3].U = u2, v[3].V = v2;
}

void TTexRect::SetColors(uint32_t argb) {
  for (int i = 0; i < 4; ++i) V()[i].Color = argb;
}

void TTexRect::SetSizePx(int32_t w, int32_t h) {
  SetWidth(static_cast<float>(w * static_cast<double>(UnitsPerPixel)));
  SetHeight(static_cast<float>(h * static_cast<double>(UnitsPerPixel)));
}

void TTexRect::SetupFromTexture(int32_t x, int32_t y, bool centred) {
  const TTexRec& e = EntryOf(TexIndex);
  SetSizePx(e.ImageWidth, e.ImageHeight);
  if (centred) {
    // Here x and y are ignored. Halves round to the even pixel: with HalfWidth 400 on the screen,
    // a half size of 50.5 pixels becomes 50 and the left edge 350, while 51.5 becomes 52.
    PosX = Options.HalfWidth - RoundHalfEven(HalfWidth / static_cast<double>(UnitsPerPixel));
    PosY = Options.HalfHeight - RoundHalfEven(HalfHeight / static_cast<double>(UnitsPerPixel));
  } else {
    PosX = x;
    PosY = y;
  }
  const float l = PixelCornerX(PosX), t = PixelCornerY(PosY);
  SetCorners(l, t, l + Width, t - Height);
  // Leaves out the texture's padding: a picture 100 pixels wide in a 128-pixel texture ends at U =
  // 0.78125.
  SetCornerUVs(0, 0, Frac(e.ImageWidth, e.TexWidth), Frac(e.ImageHeight, e.TexHeight));
  SetColors(Color);
}

void TTexRect::SetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  SetSizePx(x2 - x1, y2 - y1);
  PosX = x1;
  PosY = y1;
  const float l = PixelXAny(x1), t = PixelYAny(y1);
  // Texture coordinates are left alone, so they are set separately.
  SetCorners(l, t, l + Width, t - Height);
  SetColors(Color);
}

void TTexRect::SetRectWorld(const TWorldRect& r) {
  SetWidth(r.Right - r.Left);
  // Takes the difference either way round, so the height is not negative whichever edge is larger.
  SetHeight(r.Top > r.Bottom ? r.Top - r.Bottom : r.Bottom - r.Top);
  PosX = WorldToPixelX(r.Left);
  PosY = WorldToPixelY(r.Bottom);
  SetCorners(r.Left, r.Top, r.Right, r.Bottom);
  SetColors(Color);
}

void TTexRect::SetRectRotated(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t rotation) {
  SetSizePx(x2 - x1, y2 - y1);
  PosX = x1;
  PosY = y1;
  const float L = PixelCornerX(x1), T = PixelCornerY(y1), R = L + Width, B = T - Height;
  // The vertices are absolute and the centre is set as well, so the world matrix moves the quad
  // by its centre once more; callers lay their quads out for that.
  SetLeft(L);
  SetTop(T);
  const float pos[4][4][2] = {
      {{L, T}, {R, T}, {L, B}, {R, B}},  // upright
      {{L, B}, {L, T}, {R, B}, {R, T}},  // a quarter turn counter-clockwise
      {{R, B}, {L, B}, {R, T}, {L, T}},  // half turn
      {{R, T}, {R, B}, {L, T}, {L, B}},  // a quarter turn clockwise
  };
  // Each row places vertices 0 to 3. Their texture coordinates stay with them, so moving the
  // positions turns the picture. A rotation above 3 counts as upright.
  const auto& p = pos[rotation <= 3 ? rotation : 0];
  TColorTexVertex* v = V();
  for (int i = 0; i < 4; ++i) {
    v[i].X = p[i][0];
    v[i].Y = p[i][1];
    v[i].Z = 0;
    v[i].Color = Color;
  }
}

void TTexRect::SetRectFlipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool mirrorX) {
  SetRectRotated(x1, y1, x2, y2, 0);
  // Vertices 0 and 3 of the upright quad are opposite corners, enough to recover all four edges.
  // Both branches swap top and bottom; mirrorX swaps left and right as well.
  const float L = V()[0].X, T = V()[0].Y, R = V()[3].X, B = V()[3].Y;
  if (mirrorX)
    SetCorners(R, B, L, T);  // (R,B) (L,B) (R,T) (L,T)
  else
    SetCorners(L, B, R, T);  // (L,B) (R,B) (L,T) (R,T)
}

void TTexRect::SetUV(const TUVRect& uv, uint8_t flip) {
  // Flip 1 exchanges the two V values, turning the picture upside down; a value other than 0 or 1
  // leaves the coordinates as they were.
  if (flip == 0)
    SetCornerUVs(uv.U1, uv.V1, uv.U2, uv.V2);
  else if (flip == 1)
    SetCornerUVs(uv.U1, uv.V2, uv.U2, uv.V1);
}

void TTexRect::SetUVRect(const TUVRect& uv) { SetCornerUVs(uv.U1, uv.V1, uv.U2, uv.V2); }

void TTexRect::SetFullTextureUV() {
  const TTexRec& e = EntryOf(TexIndex);
  // Changes the size but not the corners, so a move or centring call must follow for the quad to
  // show it.
  SetSizePx(e.ImageWidth, e.ImageHeight);
  SetCornerUVs(0, 0, Frac(e.ImageWidth, e.TexWidth), Frac(e.ImageHeight, e.TexHeight));
}

void TTexRect::SetUVFromPixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const TTexRec& e = EntryOf(TexIndex);
  SetCornerUVs(Frac(x1, e.TexWidth), Frac(y1, e.TexHeight), Frac(x2, e.TexWidth), Frac(y2, e.TexHeight));
}

void TTexRect::SetUVFloats(float u1, float v1, float u2, float v2) { SetCornerUVs(u1, v1, u2, v2); }

void TTexRect::SetUV01() { SetCornerUVs(0, 0, 1, 1); }

// Lays the corners around zero, leaving placement to the world matrix, whereas MoveTo writes
// absolute positions.
void TTexRect::CentreOnOrigin() { SetCorners(-HalfWidth, HalfHeight, HalfWidth, -HalfHeight); }

void TTexRect::MoveTo(int32_t x, int32_t y) {
  PosX = x;
  PosY = y;
  const float l = PixelCornerX(x), t = PixelCornerY(y);
  // Uses the current Width and Height, so the size must be set before moving.
  SetCorners(l, t, l + Width, t - Height);
}

// Takes the top-left corner in world units and leaves PosX and PosY unchanged.
void TTexRect::MoveToWorld(float x, float y) { SetCorners(x, y, x + Width, y - Height); }

void TTexRect::SetColor(uint32_t argb) {
  // Avoids an upload when nothing changes. Otherwise the whole list is sent, which also delivers
  // corner or coordinate changes still waiting in it.
  if (argb == Color) return;
  Color = argb;
  SetColors(argb);
  UploadVertices();
}

}  // namespace selv
