#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/uBasic.h"
#include "core/uCurrent.h"
#include "core/uDeviceCaps.h"
#include "render/uDevCalls.h"
#include "render/uTexPixels.h"
#include "render/uTexUV.h"

// The shared texture table of 2048 numbered entries and the three texture sets.
namespace selv {

// One loaded texture; the picture occupies the top-left corner of the texture.
struct TTexRec {
  int32_t ImageWidth = 0, ImageHeight = 0;
  int32_t TexWidth = 0, TexHeight = 0;
  TTextureHandle Texture;  // none when the entry is empty
  std::string FileName;    // lower-cased, without folder, as last asked for this entry
};

constexpr int32_t kTexCount = 2048;
constexpr uint8_t tmGame = 1, tmMenu = 2, tmResCreator = 3;

class TTexArr;
extern TTexArr*& TexArr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TTexArr : public TBasic, public TCurrent<TTexArr> {
 public:
  uint8_t Mode = 0;  // 1 game, 2 menu, 3 resource builder; any other loads nothing
  TTexRec Tex[kTexCount];

  // Becomes TexArr and sets the noise amplitude; loads nothing until RestoreDeviceObjects.
  explicit TTexArr(uint8_t mode);
  ~TTexArr() override;

  int32_t RestoreDeviceObjects() override;  // clears every entry, then LoadTextureSet
  void InvalidateDeviceObjects() override;  // releases every texture

  void LoadTextureSet();
  // Loads one entry; a name whose extension is not ".tga" is reported and loads nothing.
  void CreateTex(int32_t index, const std::string& fileName);
  void LoadTexIndex(int32_t index, const std::string& fileName);

  // The picture of an entry, or a default record for an index outside the table.
  const TTexRec& Entry(int32_t index) const;
  TDevTexture* TextureOf(int32_t index) const { return Entry(index).Texture.get(); }
};

// The files of a texture set in loading order (index, file name).
struct TTexSetEntry {
  int32_t Index;
  const char* File;
};
std::vector<TTexSetEntry> TextureSetFiles(uint8_t mode);

// Reads a picture into a caller's record (fonts, tiled pictures); what failed is logged under the
// caller's name. False when nothing was loaded.
bool LoadTexRec(TTexRec& rec, const std::string& fileName, const std::string& caller = "TTexArr.LoadTexRec");
// Creates and fills a texture of power-of-two size from a top-down block in TextureFormat's layout.
void MakeTexture(const uint8_t* pixels, int32_t width, int32_t height, TTexRec& rec, TFormat format);
// Releases the record's texture.
void ClearTexRec(TTexRec& rec);

}  // namespace selv
