/*
 * Fills a table of numbered texture records from a file list chosen by mode, and turns decoded
 * pixel blocks into device textures. RestoreDeviceObjects empties the table and runs
 * LoadTextureSet, which passes each listed file through CreateTex, LoadTexIndex, LoadTexRec and
 * MakeTexture. The last two work on whatever record they are given, so callers outside the table
 * use them as well. A failed load is reported and the rest of the set still loads, so users of an
 * entry must expect a null texture.
 */
#include "render/uTex.h"

#include <cstring>

#include "core/uErrorLog.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uUtils.h"

namespace selv {


namespace {

// The index, not the position in the list, decides which table entry a file fills. Pictures used
// by more than one set keep the same index in each, so drawing code need not know the mode.
const TTexSetEntry kGameSet[] = {
    {txParticles, "\\Textures\\Particles.tga"},
    {txChips, "\\Textures\\Chips.tga"},
    {txGlares1, "\\Textures\\Glares1.tga"},
    {txGlares2, "\\Textures\\Glares2.tga"},
    {txFields, "\\Textures\\Fields.tga"},
    {txBonuses, "\\Textures\\Bonuses.tga"},
    {txCursorHammerPassive, "\\Textures\\Cursor_Hammer_Passive.tga"},
    {txCursorHammerActive, "\\Textures\\Cursor_Hammer_Active.tga"},
    {txMainMenuButtonBig, "\\Textures\\MainMenu_ButtonBig.tga"},
    {txMainMenuButtonOptions, "\\Textures\\MainMenu_ButtonOptions.tga"},
    {txMainMenuButtonExit, "\\Textures\\MainMenu_ButtonExit.tga"},
    {txOptionsMusicMark, "\\Textures\\Options_MusicMark.tga"},
    {txOptionsMusicTrack, "\\Textures\\Options_MusicTrack.tga"},
    {txYourNameCursor, "\\Textures\\YourName_Cursor.tga"},
    {txGameMenuButton, "\\Textures\\Game_MenuButton.tga"},
    {txGameTimer, "\\Textures\\Game_Timer.tga"},
    {txGameLabelPanel, "\\Textures\\Game_LabelPanel.tga"},
    {txHearts, "\\Textures\\Hearts.tga"},
    {txActSel, "\\Textures\\ActSel.tga"},
    {txIHelpArrows, "\\Textures\\InteractiveHelp\\Arrows.tga"},
    {txIHelp, "\\Textures\\InteractiveHelp\\IHelp.tga"},
    {txCursors, "\\Textures\\Cursors.tga"},
};

const TTexSetEntry kMenuSet[] = {
    {txParticles, "\\Textures\\Particles.tga"},
    {txMainMenuButtonStart, "\\Textures\\MainMenu_ButtonStart.tga"},
    {txMainMenuButtonOptions, "\\Textures\\MainMenu_ButtonOptions.tga"},
    {txMainMenuButtonHiScores, "\\Textures\\MainMenu_ButtonHiScores.tga"},
    {txMainMenuButtonAbout, "\\Textures\\MainMenu_ButtonAbout.tga"},
    {txMainMenuButtonExit, "\\Textures\\MainMenu_ButtonExit.tga"},
    {txMainMenuButtonBig, "\\Textures\\MainMenu_ButtonBig.tga"},
    {txOptionsMusicMark, "\\Textures\\Options_MusicMark.tga"},
    {txOptionsMusicTrack, "\\Textures\\Options_MusicTrack.tga"},
    {txYourNameCursor, "\\Textures\\YourName_Cursor.tga"},
    {txPlayerMarker, "\\Textures\\Player_Marker.tga"},
    {txMapMarkDone, "\\Textures\\Map_Mark_Done.tga"},
    {txMapMarkCurrent, "\\Textures\\Map_Mark_Current.tga"},
    {txMapMarkVirgin, "\\Textures\\Map_Mark_Virgin.tga"},
    {txArtefactsControls, "\\Textures\\Artefacts_Controls.tga"},
    {txFishes1, "\\Textures\\MenuBack\\Fishes1.tga"},
    {txFishes2, "\\Textures\\MenuBack\\Fishes2.tga"},
    {txFishes3, "\\Textures\\MenuBack\\Fishes3.tga"},
    {txSandLight, "\\Textures\\MenuBack\\SandLight.tga"},
    {txCursors, "\\Textures\\Cursors.tga"},
    {txLogoBlick, "\\Textures\\Logo\\Blick.tga"},
};

const TTexSetEntry kResCreatorSet[] = {
    {txResCreatorBack0, "\\Textures\\ResCreator\\Back0.tga"},
};

std::string BaseName(const std::string& path) {
  size_t p = path.find_last_of("\\/");
  // Both separators count: "\Textures\Logo\Blick.tga" gives "Blick.tga", and a name without a
  // folder comes back whole.
  return p == std::string::npos ? path : path.substr(p + 1);
}

bool HasTgaExtension(const std::string& lower) {
  // The argument must be lower-cased already. The length test comes first because the subtraction
  // would wrap round for names under four characters.
  return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".tga") == 0;
}

}  // namespace

std::vector<TTexSetEntry> TextureSetFiles(uint8_t mode) {
  switch (mode) {
    case tmGame: return {std::begin(kGameSet), std::end(kGameSet)};
    case tmMenu: return {std::begin(kMenuSet), std::end(kMenuSet)};
    case tmResCreator: return {std::begin(kResCreatorSet), std::end(kResCreatorSet)};
  }
  // An unknown mode gives an empty list, so LoadTextureSet does nothing.
  return {};
}

TTexArr::TTexArr(uint8_t mode) : TCurrent<TTexArr>(TexArr, this), Mode(mode) {
  SetNoiseAmplitude(8);
}

TTexArr::~TTexArr() {
  InvalidateDeviceObjects();
}

// Records are reset as a whole, so entries outside the current set lose their old sizes and names
// too. The result is 0 even when files fail to load.
int32_t TTexArr::RestoreDeviceObjects() {
  for (TTexRec& r : Tex) {
    ClearTexRec(r);
    r = TTexRec();
  }
  LoadTextureSet();
  return 0;
}

// Only the texture references go; sizes and file names stay in the records until the next restore.
void TTexArr::InvalidateDeviceObjects() {
  for (TTexRec& r : Tex) ClearTexRec(r);
}

void TTexArr::LoadTextureSet() {
  for (const TTexSetEntry& e : TextureSetFiles(Mode)) {
    CreateTex(e.Index, e.File);
    if (e.Index == txParticles) LoadUVFromFile(Dir + "\\Textures\\Particles.uv", ParticleUV, ParticleUVCount);
    // This runs even when the picture failed to load, because CreateTex returns no result. For the
    // particle entry the coordinates from the .uv file are read first.
    FillUVTablesFor(e.Index);
  }
}

void TTexArr::CreateTex(int32_t index, const std::string& fileName) {
  if (index < 0 || index >= kTexCount) {
    LogAndTell("TTexArr.CreateTex: Invalid texture index " + IntToText(index));
    return;
  }
  // Only the extension check and the stored name are lower-cased; the file is opened as named.
  const std::string lower = LowerCase1251(fileName);
  if (!HasTgaExtension(lower))
    LogAndTell("TTexArr.CreateTex: Invalid file extension \"" + lower + "\"");
  else
    LoadTexIndex(index, fileName);
  // The name is stored even after a refused extension or a failed load, so it tells what was asked
  // for and not what is loaded.
  Tex[index].FileName = BaseName(lower);
}

void TTexArr::LoadTexIndex(int32_t index, const std::string& fileName) {
  if (index < 0 || index >= kTexCount) return;
  std::string keep = Tex[index].FileName;
  // The old texture is released before the new file is read, so a failed load leaves the entry
  // without a texture.
  ClearTexRec(Tex[index]);
  LoadTexRec(Tex[index], fileName, "TTexArr.LoadTexIndex");
  Tex[index].FileName = keep;
}

const TTexRec& TTexArr::Entry(int32_t index) const {
  // One shared empty record stands in for indexes outside the table, so callers get a valid
  // reference and TextureOf gives null.
  static const TTexRec none;
  return index >= 0 && index < kTexCount ? Tex[index] : none;
}

bool LoadTexRec(TTexRec& rec, const std::string& fileName, const std::string& caller) {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> pixels;
  TgaReadResult r = ReadTgaPixels(fileName, w, h, pixels, TextureFormat);
  if (r != TgaReadResult::Ok) {
    // A missing or broken picture leaves the entry empty instead of ending the program. A file
    // the data reader refused is named in its one line already.
    if (r != TgaReadResult::Missing || !ReadRefused(fileName))
      LogAndTell(caller + ": " + TgaReadResultText(r) + " \"" + fileName + "\"");
    rec.ImageWidth = rec.ImageHeight = rec.TexWidth = rec.TexHeight = 0;
    return false;
  }
  MakeTexture(pixels.data(), w, h, rec, TextureFormat);
  // MakeTexture returns nothing; a failed creation shows only as a null texture, although the
  // sizes in the record are already set.
  return rec.Texture != nullptr;
}

void MakeTexture(const uint8_t* pixels, int32_t width, int32_t height, TTexRec& rec, TFormat format) {
  int32_t tw, th;
  TextureSizeFor(width, height, CapsSquareOnly != 0, tw, th);
  rec.ImageWidth = width;
  rec.ImageHeight = height;
  rec.TexWidth = tw;
  rec.TexHeight = th;
  rec.Texture.reset();
  // Level count 0: the device's full chain; only the top level is written.
  if (DevCreateTexture(tw, th, 0, 0, format, kPoolManaged, rec.Texture) < 0 || !rec.Texture) return;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  int32_t hr = DevLockTexture(rec.Texture.get(), bits, pitch);
  CheckResult(hr);
  if (hr < 0 || !bits) return;
  const int32_t b = FormatBytes(format), rowBytes = width * b;
  // Texels beyond the picture are zero, so filtering at its edges is the same every time.
  if (tw != width || th != height) std::memset(bits, 0, static_cast<size_t>(pitch) * th);
  if (width <= 0 || height <= 0 || !pixels) {
    // An empty picture (0 x n or n x 0) leaves the zeroed texture.
  } else if (tw == width && pitch == rowBytes) {
    // One copy is right only when the rows lie without gaps on both sides, which needs equal
    // widths and a pitch equal to the picture's row length.
    std::memcpy(bits, pixels, static_cast<size_t>(rowBytes) * height);
  } else {
    // Row by row, because the two row lengths differ. With 4 bytes per pixel, a 100-pixel row is
    // 400 bytes, while a row of a 128-pixel texture takes at least 512.
    for (int32_t r = 0; r < height; ++r)
      std::memcpy(bits + static_cast<size_t>(pitch) * r, pixels + static_cast<size_t>(rowBytes) * r, rowBytes);
  }
  // The branches above all end here, so the texture is unlocked for an empty picture too.
  CheckResult(DevUnlockTexture(rec.Texture.get()));
}

void ClearTexRec(TTexRec& rec) { rec.Texture.reset(); }

}  // namespace selv
