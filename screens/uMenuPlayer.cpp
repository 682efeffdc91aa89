// The player window and the name window of the main menu.
#include "core/uInput.h"
#include "core/uSound.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "platform/win/Window.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uVisualTiles.h"
#include "screens/uAllMenu.h"
#include "ui/uCursorWish.h"
#include "ui/uFonts.h"
#include "ui/uGroup.h"
#include "ui/uTextInput.h"
#include "ui/uW_Dialog.h"

namespace selv {


namespace {

constexpr int32_t kPlayerX = 200, kPlayerY = 50;
constexpr int32_t kNameX = 180, kNameY = 130;
// These values are also the row numbers of kButtons in CreateControls and the indexes OnButtonUp
// receives, so all three must change together.
enum { btOk, btCancel, btDelete, btRename };

TTexLabelEx* SlotLabel(TMaster& owner, TIndexedTextureFont* font, const TPixelRect& slot, int32_t index,
                       const std::string& text) {
  TTexLabelExParams p;
  p.Font = font;
  p.LetterSpacing = -1;
  p.HorzAlign = 1;
  p.VertAlign = 2;
  p.Text = text;
  auto* l = Make<TTexLabelEx>(owner, p);
  l->StateBlock1 = sbBlend_T_T;
  // The text of slot 0, the new-player entry, is set in by 41 pixels, that of the player slots by
  // 10.
  l->CentreX = PixelCornerX(slot.X + (index == 0 ? 41 : 10));
  l->CentreY = PixelCornerY(slot.Y + 3);
  l->UpdateVertices();
  l->UploadVertices();
  return l;
}

void AttentionBox(TW_Menu& owner, TW_Menu** result, const char* subtitleKey, TDialogKind kind) {
  Make<TW_Dialog>(owner, result, MenuText("TEXT_Title_ATTENTION"), MenuText(subtitleKey), kind);
}

}  // namespace

// ---- TW_MenuPlayer ----

TW_MenuPlayer::TW_MenuPlayer(bool fromStart) : TCurrent<TW_MenuPlayer>(PlayerWindow, this) {
  // Taken before SelectSlot runs, because each selection writes GameDat.CurrentPlayer at once and
  // Cancel needs the old value.
  RememberedPlayer = GameDat.CurrentPlayer;
  FromStart = fromStart;
  Panel = Make<TTexRect256>(*this, kPlayerX, kPlayerY, "\\Textures\\Player_Panel.tga", false, 128);
  Panel->StateBlock1 = sbBlend_T_T;
  // Slots are 26 pixels high but only 22 apart, so neighbours overlap by 4 pixels. Slot 0 covers y
  // 125 to 151 and slot 1 starts at 147.
  for (int32_t i = 0; i < 5; ++i) SlotRects[static_cast<size_t>(i)] = {kPlayerX + 83, kPlayerY + 75 + 22 * i, 232, 26};
  Highlight = Make<TTexRect>(*this);
  Highlight->TexIndex = txPlayerMarker;
  Highlight->StateBlock1 = sbBlend_T_T;
  Highlight->SetRect(SlotRects[0].X, SlotRects[0].Y, SlotRects[0].X + 232, SlotRects[0].Y + 26);
  Highlight->SetFullTextureUV();
  Highlight->UploadVertices();
  CreateCaption(MenuText("TEXT_Title_PLAYER"), "", 16, 0);
  CreateControls();
  // The list comes before the selection, since SelectSlot switches labels that UpdateList has to
  // make first.
  UpdateList();
  SelectSlot(GameDat.CurrentPlayer);
  if (GameDat.PlayerCount == 0) NewPlayer();
}

TW_MenuPlayer::~TW_MenuPlayer() {
  FreeChildren();
}

void TW_MenuPlayer::CreateControls() {
  ButtonMaster = Make<TButtonMaster>(*this, kPlayerX, kPlayerY);
  ButtonMaster->SetStandardLooks(-4);
  static constexpr struct {
    const char* Caption;
    int32_t X, Y;
  } kButtons[4] = {{"TEXT_Ok", 66, 257}, {"TEXT_Cancel", 200, 257}, {"TEXT_Delete", 66, 202}, {"TEXT_Rename", 200, 202}};
  for (int32_t i = 0; i < 4; ++i)
    ButtonMaster->CreateButton(i, kButtons[i].X, kButtons[i].Y, 132, 46, txMainMenuButtonExit,
                               MenuText(kButtons[i].Caption));
  ButtonMaster->SetButtonActive(0);
}

// Slot 0 is the new-player entry and slot k shows Players[k]. Every filled slot has a gray and a
// yellow label at the same place, of which the yellow one shows only while the slot is selected.
// With two players, slots 0 to 2 have labels and slots 3 and 4 lose theirs.
void TW_MenuPlayer::UpdateList() {
  const size_t n = static_cast<size_t>(GameDat.PlayerCount);
  for (size_t k = 0; k < 5; ++k) {
    if (k > n) {
      // The pointers are cleared together with the Dead mark, so that later code sees an empty
      // slot and never touches a label on its way out.
      for (TTexLabelEx** l : {&GrayLabels[k], &YellowLabels[k]})
        if (*l) (*l)->Dead = true, *l = nullptr;
      continue;
    }
    if (k == 0 && GrayLabels[0]) continue;  // the new-player slot keeps its labels
    const std::string text = k == 0 ? LowerCase1251(MenuText("TEXT_NewPlayer")) : LowerCase1251(GameDat.Players[k].Name);
    if (GrayLabels[k]) {
      GrayLabels[k]->SetText(text);
      YellowLabels[k]->SetText(text);
    } else {
      GrayLabels[k] = SlotLabel(*this, FontPlayerGray, SlotRects[k], int32_t(k), text);
      YellowLabels[k] = SlotLabel(*this, FontPlayerYellow, SlotRects[k], int32_t(k), text);
      YellowLabels[k]->Visible = false;
    }
  }
  // The labels show the selection again (a rebuilt slot starts gray).
  if (Selected >= 0 && Selected <= GameDat.PlayerCount && GrayLabels[static_cast<size_t>(Selected)]) {
    GrayLabels[static_cast<size_t>(Selected)]->Visible = false;
    YellowLabels[static_cast<size_t>(Selected)]->Visible = true;
  }
}

// Turns the old slot gray and the new one yellow, then moves the marker. The old slot may lie
// beyond PlayerCount after a deletion; it is then skipped, and UpdateList removes its labels.
void TW_MenuPlayer::SelectSlot(int32_t s) {
  if (Selected >= 0 && Selected <= GameDat.PlayerCount && GrayLabels[static_cast<size_t>(Selected)]) {
    GrayLabels[static_cast<size_t>(Selected)]->Visible = true;
    YellowLabels[static_cast<size_t>(Selected)]->Visible = false;
  }
  Selected = s;
  if (s >= 0 && s <= GameDat.PlayerCount) {
    const size_t k = static_cast<size_t>(s);
    if (GrayLabels[k]) {
      GrayLabels[k]->Visible = false;
      YellowLabels[k]->Visible = true;
    }
    const TPixelRect& r = SlotRects[k];
    Highlight->SetRect(r.X, r.Y, r.X + r.Width, r.Y + r.Height);
    Highlight->UploadVertices();
    Highlight->Visible = true;
    // The choice takes effect immediately, not on OK. Slot 0 stores 0, which stands for no chosen
    // player.
    GameDat.CurrentPlayer = s;
  } else {
    Highlight->Visible = false;
    GameDat.CurrentPlayer = 0;
  }
}

// Copies the current player's switches into the program-wide ones. It checks only that players
// exist; both callers make sure that a slot of 1 or more is selected.
void TW_MenuPlayer::ApplyPlayerOptions() {
  if (GameDat.PlayerCount <= 0) return;
  GameDat.ShowHelp = CurPlayer().ShowHelp;
  GameDat.DragNDrop = CurPlayer().DragNDrop;
}

// Only opens the name window; the player is created in OnDialogButtonUp once a name is confirmed.
// A full list gets a notice instead.
void TW_MenuPlayer::NewPlayer() {
  if (GameDat.PlayerCount >= kMaxPlayers)
    AttentionBox(*this, nullptr, "TEXT_Subtitle_DeleteOldPlayer", dkOk);
  else
    NewNameWindow = Make<TW_MenuName>(*this, std::string());
}

bool TW_MenuPlayer::CanInput() { return !ButtonMaster->Busy; }

bool TW_MenuPlayer::HandleKey(uint16_t key) {
  if (ButtonMaster->HandleKey(key)) return true;
  if (!KeySetEquals({plat::VK_ESCAPE})) return false;
  // Escape presses the Cancel button instead of closing the window here, so the restoring of the
  // old player stays in one place, in OnButtonUp.
  ButtonMaster->SetButtonPressed(btCancel);
  return true;
}

// Returns the slot under the mouse, or -1 for none or when there is no mouse. Where two slots
// overlap, the upper one wins because the search goes from the top.
int32_t TW_MenuPlayer::SlotAtMouse() const {
  if (!MyMouse) return -1;
  for (int32_t i = 0; i <= GameDat.PlayerCount && i < 5; ++i)
    if (MyMouse->InRect(SlotRects[static_cast<size_t>(i)])) return i;
  return -1;
}

void TW_MenuPlayer::HandleMouse() {
  if (!CanInput()) return;
  ButtonMaster->HandleMouse();
  // A result of 0 or more also proves that MyMouse is not null, which the code below relies on.
  const int32_t s = SlotAtMouse();
  if (s < 0) return;
  if (!MyMouse->Pressed(0)) {
    RequestCursor(ckHover);
    return;
  }
  if (SoundDepot) SoundDepot->PlaySample(TSample::Button2);
  // The first click on a slot selects it. A click on the slot already selected confirms it: a
  // player slot acts like OK, the new-player slot opens the name window.
  if (s != Selected)
    SelectSlot(s);
  else if (s >= 1)
    OnButtonUp(ButtonMaster, btOk);
  else
    NewPlayer();
}

void TW_MenuPlayer::UpdateCursor() {
  // With a dialog or the name window as the current window, the slots behind it leave the cursor
  // alone.
  if (this == CurrentWindow && SlotAtMouse() >= 0) RequestControlCursor();
}

void TW_MenuPlayer::OnButtonUp(TButtonMaster*, int32_t index) {
  switch (index) {
    case btOk:
      // OK on the new-player slot cannot confirm anything yet, so it asks for a name and this
      // window stays open.
      if (Selected < 1) {
        NewPlayer();
        break;
      }
      ApplyPlayerOptions();
      Dead = true;
      // Opened at the start, the window leads straight into the campaign and takes the main menu
      // down with it. Otherwise the menu stays and only its name label has to catch up.
      if (FromStart) {
        if (MainMenuWindow) MainMenuWindow->Dead = true;
        ContinueCampaign();
      } else if (MainMenuWindow) {
        MainMenuWindow->UpdateNameLabel();
      }
      break;
    case btCancel:
      // Cancel restores only the choice of player; deletions and renames stay done. DeletePlayer
      // keeps RememberedPlayer in step with the list, and 0 is used should it still exceed the
      // count.
      GameDat.CurrentPlayer = RememberedPlayer <= GameDat.PlayerCount ? RememberedPlayer : 0;
      if (MainMenuWindow) MainMenuWindow->UpdateNameLabel();
      Dead = true;
      break;
    case btDelete:
      // Nothing is deleted here. The dialog is stored in DeletePlayerDialog, by which
      // OnDialogButtonUp recognises the answer.
      if (Selected >= 1)
        Make<TW_Dialog>(*this, &DeletePlayerDialog, MenuText("TEXT_Title_ATTENTION"),
                        MenuText("TEXT_Subtitle_ReallyDeletePlayer") + "\n\"" +
                            GameDat.Players[static_cast<size_t>(Selected)].Name + "\"?",
                        dkYesNo);
      else
        AttentionBox(*this, nullptr, "TEXT_Subtitle_SelectAPlayer", dkOk);
      break;
    case btRename:
      if (Selected >= 1) {
        // The new name is later written through CurPlayer(), so the current player must be the
        // selected one.
        GameDat.CurrentPlayer = Selected;
        RenameWindow = Make<TW_MenuName>(*this, LowerCase1251(GameDat.Players[static_cast<size_t>(Selected)].Name));
      } else {
        AttentionBox(*this, nullptr, "TEXT_Subtitle_SelectAPlayer", dkOk);
      }
      break;
    default:
      break;
  }
}

void TW_MenuPlayer::OnDialogButtonUp(TW_Menu* sender, int32_t index) {
  // Without this test a null sender would equal any of the window pointers that is null and be
  // taken for its answer.
  if (!sender) return;
  // The sender tells which question was answered. Index 0 is yes or OK; index 1 cancels the name
  // windows, and for the deletion any index but 0 leaves the player alone.
  if (sender == DeletePlayerDialog) {
    if (index == 0) DeletePlayer(GameDat.CurrentPlayer);
  } else if (sender == NewNameWindow) {
    if (index == 1) {
      NewNameWindow->Dead = true;
      return;
    }
    if (index != 0) return;
    const std::string name = NewNameWindow->Input->GetText();
    // An empty name puts a notice on the name window, which stays open for another try.
    if (!NewNameWindow->ValidateName(name, *NewNameWindow)) return;
    // The window was opened with four players present only through a fault; refuse a fifth.
    if (GameDat.PlayerCount >= kMaxPlayers) return;
    // The count goes up first because the new player's index equals the new count: with two
    // players present, the third goes into Players[3].
    ++GameDat.PlayerCount;
    ResetPlayer(GameDat.PlayerCount);
    GameDat.Players[static_cast<size_t>(GameDat.PlayerCount)].Name = name.substr(0, kNameLength);
    // The new slot needs its labels before SelectSlot can highlight it, and the selection makes
    // the new player current before its options are applied.
    UpdateList();
    SelectSlot(GameDat.PlayerCount);
    ApplyPlayerOptions();
    if (MainMenuWindow) MainMenuWindow->Dead = true;
    ContinueCampaign();
  } else if (sender == RenameWindow) {
    if (index == 1) {
      RenameWindow->Dead = true;
    } else if (index == 0) {
      const std::string name = RenameWindow->Input->GetText();
      if (name.empty()) {
        Make<TW_Dialog>(*RenameWindow, &InvalidNameDialog, MenuText("TEXT_Title_INVALIDNAME"),
                        MenuText("TEXT_Subtitle_EnterCorrectName"), dkOk);
        return;
      }
      CurPlayer().Name = name.substr(0, kNameLength);
      UpdateList();
      RenameWindow->Dead = true;
    }
  }
}

void TW_MenuPlayer::DeletePlayer(int32_t k) {
  if (k < 1 || k > GameDat.PlayerCount) return;
  for (int32_t i = k; i < GameDat.PlayerCount; ++i)
    GameDat.Players[static_cast<size_t>(i)] = GameDat.Players[static_cast<size_t>(i) + 1];
  --GameDat.PlayerCount;
  // Cancel gives back the profile that was current at the opening, not whatever took its place.
  if (RememberedPlayer == k)
    RememberedPlayer = 0;
  else if (RememberedPlayer > k)
    --RememberedPlayer;
  // When the current index now lies past the end, the new last slot is selected, or slot 0 if no
  // player is left. Otherwise the index stays and the player who moved into it becomes current.
  // UpdateList follows to renew the texts and drop the labels of the freed slot.
  if (GameDat.PlayerCount < GameDat.CurrentPlayer) SelectSlot(GameDat.PlayerCount);
  UpdateList();
}

// ---- TW_MenuName ----

TW_MenuName::TW_MenuName(const std::string& name) {
  Panel = Make<TTexRect256>(*this, kNameX, kNameY, "\\Textures\\YourName_Panel.tga", false, 128);
  Panel->StateBlock1 = sbBlend_T_T;
  CreateCaption(MenuText("TEXT_Title_YOURNAME"), MenuText("TEXT_Subtitle_EnterYourName"), 16, 70);
  TTextInputParams p;
  p.Width = PixelsToUnits(212);
  p.Height = PixelsToUnits(30);
  // The typing limit equals the length at which TW_MenuPlayer cuts the name on storing.
  p.MaxLength = static_cast<int32_t>(kNameLength);
  Input = Make<TTextInput>(*this, p);
  Input->Left = PixelX(kNameX + 80) + HalfPixel;
  Input->Top = PixelY(kNameY + 132) + HalfPixel;
  // The label and the caret are children of the input field, so they go when it goes.
  Input->Label = Make<TTexLabel>(*Input, FontPlayerYellow, -2, LowerCase1251(MenuText("TEXT_NewPlayer")));
  Input->Caret = Make<TTexRect>(*Input);
  Input->Caret->TexIndex = txYourNameCursor;
  Input->Caret->StateBlock1 = sbBlend_T_T;
  Input->Caret->SetupFromTexture(0, 0, true);
  Input->Caret->UploadVertices();
  Input->SetText(name);
  Input->CaretToEnd();
  CreateControls();
}

TW_MenuName::~TW_MenuName() {
  FreeChildren();
  // Clears whichever pointer still names this window, so that OnDialogButtonUp never compares a
  // sender with the address of a freed one.
  if (NewNameWindow == this) NewNameWindow = nullptr;
  if (RenameWindow == this) RenameWindow = nullptr;
}

void TW_MenuName::CreateControls() {
  ButtonMaster = Make<TButtonMaster>(*this, kNameX, kNameY);
  ButtonMaster->SetStandardLooks(-2);
  // The indexes 0 for OK and 1 for Cancel are what TW_MenuPlayer::OnDialogButtonUp tests for.
  ButtonMaster->CreateButton(0, 59, 182, 132, 46, txMainMenuButtonExit, MenuText("TEXT_Ok"));
  ButtonMaster->CreateButton(1, 199, 182, 132, 46, txMainMenuButtonExit, MenuText("TEXT_Cancel"));
  ButtonMaster->SetButtonActive(0);
}

bool TW_MenuName::CanInput() { return !ButtonMaster->Busy; }

bool TW_MenuName::HandleKey(uint16_t key) {
  // Return presses OK and is still offered to the input field afterwards. Escape reaches Cancel
  // only if the field did not use the key.
  if (key == plat::VK_RETURN) ButtonMaster->SetButtonPressed(0);
  if (Input->HandleKey(key)) return true;
  if (!KeySetEquals({plat::VK_ESCAPE})) return false;
  ButtonMaster->SetButtonPressed(1);
  return true;
}

void TW_MenuName::HandleMouse() {
  if (CanInput()) ButtonMaster->HandleMouse();
}

void TW_MenuName::OnButtonUp(TButtonMaster*, int32_t index) {
  // The window decides nothing itself: it passes the button to its owner with itself as the
  // sender. With an owner that is no TW_Menu the press has no effect.
  if (auto* w = dynamic_cast<TW_Menu*>(Owner)) w->OnDialogButtonUp(this, index);
}

// Only an empty name is refused. The notice becomes a child of the given owner, and the false
// result tells the caller to stop.
bool TW_MenuName::ValidateName(const std::string& name, TW_Menu& owner) {
  if (!name.empty()) return true;
  Make<TW_Dialog>(owner, &InvalidNameDialog, MenuText("TEXT_Title_INVALIDNAME"),
                  MenuText("TEXT_Subtitle_EnterCorrectName"), dkOk);
  return false;
}

}  // namespace selv
