#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/uVisual.h"

// A picture from a file of its own, cut into square tile textures and drawn tile by tile.
namespace selv {

class TTexRect256 : public TVisual {
 public:
  bool Centred = false;
  std::vector<TTextureHandle> Tiles;  // row by row
  int32_t X = 0, Y = 0;               // pixel of the top-left corner, kept in step with SetLeft/SetTop
  int32_t PictureWidth = 0, PictureHeight = 0;
  int32_t TileSize = 0;  // 32, 64, 128 or 256
  int32_t ImageWidth = 0, ImageHeight = 0;
  int32_t Columns = 0, Rows = 0, TileCount = 0;
  uint32_t Color = 0;    // transparent until SetColor
  std::string FileName;  // lower-cased path of the picture

  // Centred: in the middle of the back buffer (PixelX convention); else the pixel corner of (x, y).
  TTexRect256(int32_t x, int32_t y, const std::string& fileName, bool centred, int32_t tileSize);
  ~TTexRect256() override;

  int32_t RestoreDeviceObjects() override;  // tiles re-created and read from the file again
  void InvalidateDeviceObjects() override;
  void PrepareDraw() override;
  void SetLeft(float x) override;
  void SetTop(float y) override;
  void UpdateVertices() override;
  void DrawPrimitives() override;

  virtual void SetColor(uint32_t argb);
  virtual void SetVerticesColor(uint32_t argb);
  virtual void CreateTiles();
  virtual void FillTiles();

  void SetRectCount();

 private:
  std::string OpenName;  // the path as given, for opening
  void ReleaseTiles();
};

}  // namespace selv
