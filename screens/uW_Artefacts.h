#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/uCurrent.h"
#include "ui/uW_Menu.h"

// The gallery after every won level: one row per country up to the won level's, the current row
// showing the collected pieces; after a country's last level the whole artefact assembles.
namespace selv {

class TArtMaster;
class TGamePartMaster;
class TParticles;
class TScrollBar;
class TTexLabelEx;
class TTexRect256;

constexpr int32_t kGalleryRows = 8;
constexpr float kGalleryRowStep = 1.1f;  // world units between two rows
constexpr int32_t kNoArtLevel = 23;      // no artefact picture after it; country 3's artefact is broken from it on
constexpr int32_t kBrokenCountry = 3;    // its artefact never assembles

enum TGalleryState : int32_t { gsIdle = 1, gsAssemble = 2 };

struct TArtRow {
  std::string TitleText, BodyText;
  TTexRect256* Split = nullptr;
  TTexRect256* Norm = nullptr;
  TTexRect256* ShadOrBroken = nullptr;
  TTexLabelEx* TitleLabel = nullptr;
  TTexLabelEx* TextLabel = nullptr;
};

class TW_Artefacts;
extern TW_Artefacts*& ArtefactsWindow;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TW_Artefacts : public TW_Menu, public TCurrent<TW_Artefacts> {
 public:
  TTexRect256* Back = nullptr;
  TTexRect256* FrameUp = nullptr;
  TTexRect256* FrameDown = nullptr;
  TTexRect256* FrameLeft = nullptr;
  TTexRect256* FrameRight = nullptr;
  TScrollBar* ScrollBar = nullptr;
  std::array<TArtRow, kGalleryRows + 1> Rows;  // [1..Count]
  int32_t Count = 0;
  int32_t WonLevel = 0;
  TGamePartMaster* Particles = nullptr;
  TParticles* Magic = nullptr;
  TArtMaster* Art = nullptr;  // the current row's collected pieces; none after level 23
  std::array<float, kGalleryRows + 1> RowY{};  // world y of each row, from the last scroll

  TW_Artefacts();
  ~TW_Artefacts() override;

  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  bool CanInput() override;
  void CreateControls() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;
  void OnDialogButtonUp(TW_Menu* dialog, int32_t index) override;

  void OnScroll(TBasic* sender);
  void IdleState(TStateEvent) {}
  void AssembleState(TStateEvent e);

 private:
  void CreateArtInfos();
  TTexRect256* RowPicture(int32_t country, const char* name, bool visible);
};

}  // namespace selv
