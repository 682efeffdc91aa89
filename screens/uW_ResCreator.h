#pragma once
#include <map>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/uCurrent.h"
#include "game/uArtCache.h"
#include "render/uTGA.h"
#include "ui/uW_Menu.h"

// The first screen of every run: builds the textures derived from shipped data one step per frame
// behind a progress bar, waits for a left press on the bar, fades to white and asks for the logo.
namespace selv {

class TColorRect;
class TTexRect;
class TTexRect256;

// The names of the texture list ("tga2jpgANDmask.txt"): the second word of every entry line.
std::vector<std::string> ParseTextureList(const std::vector<std::string>& lines);

class TW_ResCreator;
extern TW_ResCreator*& ResCreatorWindow;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TW_ResCreator : public TW_Menu, public TCurrent<TW_ResCreator> {
 public:
  TColorRect* FadeRect = nullptr;
  TTexRect256* Background = nullptr;
  TTexRect* Bar = nullptr;
  float BarProgress = 0;  // share of the bar shown, 0..1

  TW_ResCreator();
  ~TW_ResCreator() override;

  bool HandleKey(uint16_t) override { return true; }
  void HandleMouse() override {}
  bool ClosesAtOnce() const override { return true; }

  void SetProgress(float x);
  void AddProgress(float x) { BarProgress += x; }
  void UpdateBar();

  // One step each; true when it built something.
  bool RebuildTgaFromJpg();
  bool BuildGlares();
  bool BuildArtBodies();
  bool BuildArtSlices();
  // One tick of the work state; false when nothing was left to build.
  bool WorkStep();

 private:
  void OnWork(TStateEvent e);
  void OnWait(TStateEvent e);
  void OnFade(TStateEvent e);
  // Files that could not be built: logged once and left alone afterwards.
  std::set<std::string> Failed;
  // The body and mask of the country whose pieces are being cut, kept from one piece to the next.
  std::string CutFolder;
  TTgaImage CutBody, CutMask;
  bool FailOnce(const std::string& key, const std::string& text);
  // Each country's colour list, read at its first use in a pass over the countries.
  std::map<int32_t, TMaskColors> ColorLists;
  const TMaskColors* CountryColors(int32_t country);
};

}  // namespace selv
