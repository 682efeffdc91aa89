#include "render/uVisualTiles.h"

#include <cstring>

#include "core/uDeviceCaps.h"
#include "core/uErrorLog.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uUtils.h"
#include "render/uTGA.h"
#include "render/uTexPixels.h"

namespace selv {

TTexRect256::TTexRect256(int32_t x, int32_t y, const std::string& fileName, bool centred, int32_t tileSize) {
  SetPrimitiveType(ptTriangleList);
  SetVertexFormat(vtColorTex);
  Color = 0;
  X = x;
  Y = y;
  // The path is opened as given (the resolver matches letter case); only the stored name is lower-cased.
  OpenName = FileExists(fileName) ? fileName : Dir + "\\" + fileName;
  FileName = LowerCase1251(OpenName);
  Centred = centred;
  TileSize = tileSize;
  SetRectCount();
  RestoreDeviceObjects();
  PictureWidth = ImageWidth;
  PictureHeight = ImageHeight;
}

TTexRect256::~TTexRect256() { ReleaseTiles(); }

void TTexRect256::SetRectCount() {
  // Only the header is read here; the pixels are read once, by FillTiles.
  TTgaHeader head;
  uint64_t fileSize = 0;
  const bool ok = ReadTgaHeaderIfAny(OpenName, head, fileSize);
  const std::string lower = LowerCase1251(OpenName);
  const bool tga = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".tga") == 0;
  if (ok) {
    ImageWidth = head.Width;
    ImageHeight = head.Height;
  }
  if (!ok || !tga || head.PixelDepth != 32) LogAndTell("TTexRect256.SetRectCount: QueryFileFormat failed");
  // A missing file or another pixel depth gives a picture without tiles.
  if (!ok || head.PixelDepth != 32 || TileSize <= 0) ImageWidth = ImageHeight = 0;
  // The header is checked against the file's size before any tile is made: a size the file
  // cannot hold would make tiles by the hundred thousand, each failing to fill.
  TgaReadResult fault = TgaReadResult::Ok;
  if (ImageWidth > 0 && ImageHeight > 0) {
    const auto size = static_cast<int64_t>(fileSize);
    if (!IsPlainTga(head))
      fault = TgaReadResult::Unsupported;
    else if (size - kTgaHeaderSize < static_cast<int64_t>(ImageWidth) * ImageHeight * 4)
      fault = TgaReadResult::Short;
  }
  if (fault != TgaReadResult::Ok) {
    LogAndTell("TTexRect256.SetRectCount: " + TgaReadResultText(fault) + " \"" + OpenName + "\"");
    ImageWidth = ImageHeight = 0;
  }
  Columns = TileSize > 0 ? (ImageWidth + TileSize - 1) / TileSize : 0;
  Rows = TileSize > 0 ? (ImageHeight + TileSize - 1) / TileSize : 0;
  TileCount = Columns * Rows;
}

int32_t TTexRect256::RestoreDeviceObjects() {
  if (Vertices.empty()) {
    SetVertexCount(Columns * Rows * 6);
    UpdateVertices();
  }
  CreateTiles();
  FillTiles();
  CreateVertexBuffer();
  UploadVertices();
  return 0;
}

void TTexRect256::ReleaseTiles() {
  for (TTextureHandle& t : Tiles) t.reset();
}

void TTexRect256::InvalidateDeviceObjects() {
  TVisual::InvalidateDeviceObjects();
  ReleaseTiles();
}

void TTexRect256::CreateTiles() {
  Tiles.resize(TileCount);
  for (TTextureHandle& t : Tiles) {
    DevCreateTexture(TileSize, TileSize, 0, 0, TextureFormat, kPoolManaged, t);
  }
}

void TTexRect256::FillTiles() {
  const int32_t n = static_cast<int32_t>(Tiles.size());
  const int32_t b = FormatBytes(TextureFormat);
  int32_t w = 0, h = 0;
  std::vector<uint8_t> pixels;
  TgaReadResult r = n ? ReadTgaPixels(OpenName, w, h, pixels, TextureFormat) : TgaReadResult::Ok;
  // The picture went missing after construction: the tiles stay empty.
  if (r != TgaReadResult::Ok) LogAndTell("TTexRect256.FillTiles: " + TgaReadResultText(r) + " \"" + OpenName + "\"");
  // A file that changed its size since construction is cut to the tile grid.
  const int32_t rows = r != TgaReadResult::Ok ? 0 : (h < Rows * TileSize ? h : Rows * TileSize);
  const int32_t cols = r != TgaReadResult::Ok ? 0 : (w < Columns * TileSize ? w : Columns * TileSize);
  // One tile at a time, so that only one tile's memory is held besides the picture.
  for (int32_t i = 0; i < n; ++i) {
    if (!Tiles[i]) continue;
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    int32_t hr = DevLockTexture(Tiles[i].get(), bits, pitch);
    CheckResult(hr);
    if (hr < 0 || !bits) continue;
    // Texels beyond the picture are zero.
    std::memset(bits, 0, static_cast<size_t>(pitch) * TileSize);
    const int32_t c = i % Columns, tileRow = i / Columns;
    const int32_t run = cols - c * TileSize < TileSize ? cols - c * TileSize : TileSize;
    for (int32_t line = 0; line < TileSize && run > 0; ++line) {
      const int32_t k = tileRow * TileSize + line;
      if (k >= rows) break;
      std::memcpy(bits + static_cast<size_t>(pitch) * line,
                  pixels.data() + (static_cast<size_t>(k) * w + static_cast<size_t>(c) * TileSize) * b,
                  static_cast<size_t>(run) * b);
    }
    CheckResult(DevUnlockTexture(Tiles[i].get()));
  }
}

void TTexRect256::SetLeft(float x) {
  TPrior::SetLeft(x);
  X = WorldToPixelX(x);
}

void TTexRect256::SetTop(float y) {
  TPrior::SetTop(y);
  Y = WorldToPixelY(y);
}

void TTexRect256::UpdateVertices() {
  const double u = UnitsPerPixel;
  SetWidth(static_cast<float>(ImageWidth * u));
  SetHeight(static_cast<float>(ImageHeight * u));
  const float s = static_cast<float>(TileSize * u);
  float L, T;
  if (Centred) {
    L = PixelXAny((ScreenWidth - ImageWidth) / 2);
    T = PixelYAny((ScreenHeight - ImageHeight) / 2);
    SetLeft(L);
    SetTop(T);
  } else {
    L = PixelCornerX(X);
    T = PixelCornerY(Y);
    // The centre follows the PixelX convention, one pixel right of the corner the vertices use.
    SetLeft(PixelXAny(X));
    SetTop(PixelYAny(Y));
  }
  if (TileCount == 0) return;
  const int32_t rx = ImageWidth & (TileSize - 1), ry = ImageHeight & (TileSize - 1);
  const float lastW = rx ? rx * s / TileSize : s, lastU = rx ? static_cast<float>(rx) / TileSize : 1.0f;
  const float lastH = ry ? ry * s / TileSize : s, lastV = ry ? static_cast<float>(ry) / TileSize : 1.0f;
  TColorTexVertex* v = VerticesAs<TColorTexVertex>();
  for (int32_t r = 0; r < Rows; ++r)
    for (int32_t c = 0; c < Columns; ++c) {
      const float left = L + c * s, top = T - r * s;
      const bool lastC = c == Columns - 1, lastR = r == Rows - 1;
      const float right = left + (lastC ? lastW : s), bottom = top - (lastR ? lastH : s);
      const float u2 = lastC ? lastU : 1.0f, v2 = lastR ? lastV : 1.0f;
      TColorTexVertex* q = v + 6 * (r * Columns + c);
      const TColorTexVertex corner[4] = {{left, top, 0, q[0].Color, 0, 0},
                                         {right, top, 0, q[1].Color, u2, 0},
                                         {left, bottom, 0, q[2].Color, 0, v2},
                                         {right, bottom, 0, q[5].Color, u2, v2}};
      const int order[6] = {0, 1, 2, 1, 2, 3};
      for (int k = 0; k < 6; ++k) {
        uint32_t keep = q[k].Color;  // colours are not written here
        q[k] = corner[order[k]];
        q[k].Color = keep;
      }
    }
}

void TTexRect256::PrepareDraw() {
  PrepareStreamAndBlocks();
  TMatrix m = MatrixIdentity();
  if (UseWorldMatrix) GetWorldMatrix(m);
  CheckResult(DevSetTransform(kTransformWorld, m));
}

void TTexRect256::DrawPrimitives() {
  if (!VertexBuffer) return;
  for (int32_t i = 0; i < static_cast<int32_t>(Tiles.size()); ++i) {
    DevSetTexture(0, Tiles[i].get());
    CheckResult(DevDrawPrimitive(ptTriangleList, 6 * i, 2));
  }
}

void TTexRect256::SetColor(uint32_t argb) {
  if (argb == Color) return;
  Color = argb;
  SetVerticesColor(argb);
  UploadVertices();
}

void TTexRect256::SetVerticesColor(uint32_t argb) {
  TColorTexVertex* v = VerticesAs<TColorTexVertex>();
  for (int32_t i = 0; i < VertexCount; ++i) v[i].Color = argb;
}

}  // namespace selv
