/*
 * Makes texture files that are absent from disk, a little per tick, then waits for the mouse on
 * the bar and fades out. State 1 calls WorkStep at each tick; it tries four builders in a fixed
 * order, and the first that finds work ends the tick. What remains is found by checking for the
 * files themselves, so an interrupted run picks up where it stopped. Failed holds the keys of what
 * could not be made; without it a broken item would be retried at each tick and state 2 would
 * never come.
 */
#include "screens/uW_ResCreator.h"

#include <exception>

#include "core/uErrorLog.h"
#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "game/uArtCache.h"
#include "game/uCountries.h"
#include "render/uTGA.h"
#include "render/uTex.h"
#include "render/uVisualEffects.h"
#include "render/uVisualRects.h"
#include "render/uVisualTiles.h"
#include "ui/uCursorWish.h"
#include "ui/uGroup.h"

namespace selv {


namespace {

constexpr int32_t kBarX = 194, kBarY = 524, kBarW = 416, kBarH = 14;
constexpr int32_t kBarTexture = 85, kBarOffTexture = 86;
// The builder cuts the first 64 pieces of a country; the artefact picture cuts any others when
// their level starts.
constexpr int32_t kBuilderPieces = 64;
// The bar moves by estimate, not by a count of the work. From 0.5, 385 pieces fill it: 0.5 + 385 *
// 0.0013 = 1.0005. The two fixed values are set only when their builder did something.
constexpr float kPerTexture = 0.004f, kAfterGlares = 0.45f, kAfterBodies = 0.5f, kPerPiece = 0.0013f;

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = line.find(' ', i);
    if (j == std::string::npos) j = line.size();
    if (j > i) w.push_back(line.substr(i, j - i));
    i = j;
  }
  return w;
}

// The name without the extension of its last path component.
std::string WithoutExt(const std::string& name) {
  size_t dot = name.rfind('.');
  size_t sep = name.find_last_of("\\/");
  // A dot before the last separator belongs to a folder: "a.b\c" comes back whole, while
  // "a.b\c.jpg" gives "a.b\c".
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return name;
  return name.substr(0, dot);
}

std::string ArtFolder(int32_t country) { return TexturesDir + "\\Arts\\" + CountryNames[country]; }

}  // namespace

std::vector<std::string> ParseTextureList(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    if (IsCommentLine(line)) continue;
    std::vector<std::string> w = Words(line);
    // A line with fewer than two words still adds an empty name, so the result has one entry for
    // each line that is not a comment.
    names.push_back(w.size() >= 2 ? w[1] : std::string());
  }
  return names;
}

TW_ResCreator::TW_ResCreator() : TCurrent<TW_ResCreator>(ResCreatorWindow, this) {
  const std::string tga = TexturesDir + "\\ResCreator\\Background.tga";
  try {
    JpgToTgaIfMissing(TexturesDir + "\\ResCreator\\Background.jpg", tga);
  } catch (const std::exception&) {
    LogLine("TW_ResCreator.Create: can't make '" + tga + "'");
  }
  Background = Make<TTexRect256>(*this, 0, 0, "\\Textures\\ResCreator\\Background.tga", false, 128);
  Background->StateBlock1 = sbColor_T;
  Bar = Make<TTexRect>(*this);
  Bar->TexIndex = kBarTexture;
  Bar->StateBlock1 = sbBlend_T_T;
  Bar->SetupFromTexture(kBarX, kBarY, false);
  Bar->UploadVertices();
  FadeRect = Make<TColorRect>(*this);
  FadeRect->StateBlock1 = sbBlend_D_D;
  FadeRect->SetRect(0, 0, 800, 600);
  FadeRect->SetVerticesColor(0);
  FadeRect->UploadVertices();
  FadeRect->Visible = false;
  LoadCountries();
  SetStateInfo(1, kOpenEndedPeriod, &TW_ResCreator::OnWork);
  SetStateInfo(2, kOpenEndedPeriod, &TW_ResCreator::OnWait);
  SetStateInfo(3, 45, &TW_ResCreator::OnFade);
  SetState(1);
}

TW_ResCreator::~TW_ResCreator() = default;

bool TW_ResCreator::FailOnce(const std::string& key, const std::string& text) {
  // insert reports true only for a new key, so a repeated failure logs nothing. The result is
  // false each time, which lets a builder return it directly as "nothing built".
  if (Failed.insert(key).second) LogLine(text);
  return false;
}

void TW_ResCreator::SetProgress(float x) {
  BarProgress = x;
  UpdateBar();
}

void TW_ResCreator::UpdateBar() {
  if (BarProgress >= 1) {
    Bar->SetupFromTexture(kBarX, kBarY, false);
  } else {
    // At 0.45 the width is 187 (0.45 * 416 = 187.2), so the bar spans x 194 to 381. The texture is
    // cut to the same 187 pixels, which uncovers the picture instead of squeezing it.
    int32_t w = RoundHalfEven(static_cast<double>(BarProgress) * kBarW);
    Bar->SetRect(kBarX, kBarY, kBarX + w, kBarY + kBarH);
    Bar->SetUVFromPixels(0, 0, w, kBarH);
  }
  Bar->UploadVertices();
}

bool TW_ResCreator::RebuildTgaFromJpg() {
  const std::string list = TexturesDir + "\\tga2jpgANDmask.txt";
  std::vector<std::string> lines;
  if (!ReadTextLines(list, lines)) {
    if (ReadRefused(list)) {
      Failed.insert(list);  // named in the log already
      return false;
    }
    return FailOnce(list, "TW_ResCreator.RebuildTgaFromJpg: file '" + list + "' doesn't exists");
  }
  for (const std::string& name : ParseTextureList(lines)) {
    const std::string base = TexturesDir + "\\" + WithoutExt(name);
    if (Failed.count(base) || FileExists(base + ".tga")) continue;
    AddProgress(kPerTexture);
    try {
      PrepareTexture(base + ".*");
    } catch (const std::exception& e) {
      LogLine("TW_ResCreator.RebuildTgaFromJpg: " + std::string(e.what()));
    }
    // An entry that still has no TGA (no or a damaged picture) would be missing at every tick.
    if (!FileExists(base + ".tga")) FailOnce(base, "TW_ResCreator.RebuildTgaFromJpg: can't make '" + base + ".tga'");
    // True even after a failure: the tick is spent, and the next call skips this entry through
    // Failed.
    return true;
  }
  return false;
}

bool TW_ResCreator::BuildGlares() {
  const std::string g1 = TexturesDir + "\\Glares1.tga", g2 = TexturesDir + "\\Glares2.tga";
  // g1 is the failure key for the pair; if either file is absent, both are made again.
  if ((FileExists(g1) && FileExists(g2)) || Failed.count(g1)) return false;
  try {
    TTgaImage mask, chips, maskSheet, sheet;
    LoadTga(TexturesDir + "\\GlaresMask.tga", mask, 1);
    LoadTga(TexturesDir + "\\Chips.tga", chips, 1);
    CreateImage(maskSheet, 256, 256);
    FillImage(maskSheet, 0);
    for (int32_t k = 0; k < 6; ++k) BlendBlitImage(mask, maskSheet, 40 * k, 0);
    CreateImage(sheet, 256, 256);
    const std::string files[2] = {g1, g2};
    for (int32_t row = 0; row < 2; ++row) {
      FillImage(sheet, 0);
      for (int32_t r = 0; r < 6; ++r) BlendBlit(chips, sheet, 0, 40 * r, 0, 40 * row, 240, 40);
      for (int32_t i = 0; i < 256 * 256; ++i) {
        uint32_t& p = sheet.Px()[i];
        // Keeps the shape of the chips but takes its alpha from the mask: a sheet pixel 0x80123456
        // with mask pixel 0x40ABCDEF becomes 0x40FFFFFF, and one with zero alpha becomes 0.
        p = (p >> 24) == 0 ? 0u : (0x00FFFFFFu | (maskSheet.Px()[i] & 0xFF000000u));
      }
      DeleteFileGame(files[row]);
      SaveTga(files[row], sheet, 1);
    }
  } catch (const std::exception& e) {
    FailOnce(g1, "TW_ResCreator.BuildGlares: " + std::string(e.what()));
  }
  return true;
}

bool TW_ResCreator::BuildArtBodies() {
  LoadCountries();
  bool built = false;
  for (int32_t c = 1; c <= CountryCount; ++c) {
    const std::string body = ArtFolder(c) + "\\Body.tga";
    if (FileExists(body) || Failed.count(body)) continue;
    // Set before the attempt, so a failed country also counts as work. All countries lacking a
    // body are handled in this one call.
    built = true;
    try {
      TTgaImage norm, split;
      LoadTga(ArtFolder(c) + "\\Norm.tga", norm, 1);
      LoadTga(ArtFolder(c) + "\\Split.tga", split, 1);
      BlendBlitImage(split, norm, 0, 0);
      SaveTga(body, norm, 1);
    } catch (const std::exception& e) {
      FailOnce(body, "TW_ResCreator.BuildArtBodies: " + std::string(e.what()));
    }
  }
  return built;
}

const TMaskColors* TW_ResCreator::CountryColors(int32_t country) {
  auto it = ColorLists.find(country);
  if (it != ColorLists.end()) return &it->second;
  const std::string colorList = ArtColorsFile(country);
  if (Failed.count(colorList)) return nullptr;
  // Read once a pass: a bad entry is told once, not at every step.
  TMaskColors colors;
  if (!ReadMaskColors(country, colors)) {
    Failed.insert(colorList);
    return nullptr;
  }
  // std::map does not move its elements on insertion, so the pointer stays good until
  // BuildArtSlices clears ColorLists.
  return &ColorLists.emplace(country, colors).first->second;
}

bool TW_ResCreator::BuildArtSlices() {
  for (int32_t c = 1; c <= CountryCount; ++c) {
    const std::string folder = ArtFolder(c);
    if (Failed.count(folder)) continue;
    const TMaskColors* colors = CountryColors(c);
    if (!colors) continue;  // logged and told once; the country's pieces are left unbuilt
    // Pieces count from 1: with a Count of 70, pieces 1 to 64 are cut here.
    for (int32_t i = 1; i <= colors->Count && i <= kBuilderPieces; ++i) {
      const std::string dir = SliceDir(c, i);
      // A folder left half-built (a crash between its files) is built again.
      if (Failed.count(dir) || SliceCacheComplete(c, i)) continue;
      AddProgress(kPerPiece);
      if (!colors->Listed[i]) {
        FailOnce(dir, "TW_ResCreator.BuildArtSlices: no colour for piece " + IntToText(i) + " in '" +
                          ArtColorsFile(c) + "'");
        return true;
      }
      if (CutFolder != folder) {
        // The name is cleared before loading and set only after both images are in, so a failed
        // load can't leave CutFolder naming pixels of another country.
        CutFolder.clear();
        try {
          LoadTga(folder + "\\Body.tga", CutBody, 1);
          LoadTga(folder + "\\Mask.tga", CutMask, 1);
          CutFolder = folder;
        } catch (const std::exception& e) {
          FailOnce(folder, "TW_ResCreator.BuildArtSlices: " + std::string(e.what()));
          return true;
        }
      }
      if (!BuildSlice(c, i, colors->Color[i], CutBody, CutMask)) Failed.insert(dir);  // logged by the cut
      return true;
    }
  }
  // Reached only when no piece is left to try; a later pass would load the images and colour lists
  // again.
  CutFolder.clear();
  FreeImage(CutBody);
  FreeImage(CutMask);
  ColorLists.clear();
  return false;
}

bool TW_ResCreator::WorkStep() {
  // The order matters: BuildArtSlices loads the Body.tga that BuildArtBodies saves.
  // SetProgress(BarProgress) redraws the bar after the builder's AddProgress, which changes only
  // the number.
  if (RebuildTgaFromJpg()) {  // NOLINT(bugprone-branch-clone): one branch per build step, in order
    SetProgress(BarProgress);
  } else if (BuildGlares()) {
    SetProgress(kAfterGlares);
  } else if (BuildArtBodies()) {
    SetProgress(kAfterBodies);
  } else if (BuildArtSlices()) {
    SetProgress(BarProgress);
  } else {
    return false;
  }
  return true;
}

void TW_ResCreator::OnWork(TStateEvent e) {
  if (e == seTick && !WorkStep()) SetState(2);
}

void TW_ResCreator::OnWait(TStateEvent e) {
  if (e != seTick || !MyMouse) return;
  const bool over = MyMouse->InBox(kBarX, kBarY, kBarW, kBarH);
  // Index 86 holds no picture in this texture set: the bar keeps its own while the mouse is off it.
  Bar->TexIndex = over || !TexOfIndex(kBarOffTexture) ? kBarTexture : kBarOffTexture;
  if (!over) return;
  // Tests the button's held state, so a button already down when the mouse comes onto the bar also
  // starts the fade.
  if (MyMouse->IsDown(0)) {
    RequestCursor(ckPressed);
    SetState(3);
  } else {
    RequestCursor(ckHover);
  }
}

void TW_ResCreator::OnFade(TStateEvent e) {
  if (e == seStart) {
    FadeRect->Visible = true;
  } else if (e == seTick) {
    // Alpha is the complement of Progress: 0.25 gives 0.75.
    FadeRect->SetVerticesColor(ColorWithAlpha(0xFFFFFF, 1 - Progress));
    FadeRect->UploadVertices();
  } else if (e == seEnd) {
    Dead = true;
    if (TheRoot) TheRoot->PendingScreen = scLogo;
  }
}

}  // namespace selv
