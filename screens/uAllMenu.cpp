/*
 * Builds the main menu window and the options window that opens as its child. Mouse and keys pass
 * through the window to its button group; the choice comes back by index to OnButtonUp, and a
 * dialog's answer to OnDialogButtonUp, which tells the boxes apart by the shared pointers they
 * were opened with. The options window writes changes into GameDat as they are made and keeps
 * copies of the opening values, so that Cancel can put them back. Handlers that leave the menu for
 * another screen set Dead first.
 */
#include "screens/uAllMenu.h"

#include "core/uApp.h"
#include "core/uInput.h"
#include "core/uLanguage.h"
#include "core/uSound.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "platform/win/Window.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uVisualTiles.h"
#include "screens/uMenuBack.h"
#include "screens/uW_MenuMap.h"
#include "ui/uCheckBox.h"
#include "ui/uCursorWish.h"
#include "ui/uFonts.h"
#include "ui/uGroup.h"
#include "ui/uPassageEffect.h"
#include "ui/uTrackBar.h"
#include "ui/uW_Dialog.h"

namespace selv {


std::string MenuText(const char* key) {
  std::string t;
  GetText(key, t);
  return t;
}

namespace {

struct TButtonRow {
  const char* Caption;
  int32_t X, Y, W, H, Texture;
};
// Relative to the panel's top-left pixel (230, 110).
constexpr TButtonRow kMainButtons[5] = {
    {"TEXT_Start", 64, 82, 180, 60, txMainMenuButtonStart},
    {"TEXT_Options", 74, 152, 158, 52, txMainMenuButtonOptions},
    {"TEXT_HiScores", 74, 211, 158, 52, txMainMenuButtonHiScores},
    {"TEXT_About", 74, 270, 158, 52, txMainMenuButtonAbout},
    {"TEXT_Exit", 87, 328, 132, 46, txMainMenuButtonExit},
};
// These values are also the row numbers of kMainButtons, because CreateControls makes button i
// from row i. Reordering one without the other would attach captions to the wrong actions in
// OnButtonUp.
enum { btStart, btOptions, btHiScores, btAbout, btExit };

// The welcome lines share pixel column 380; only row, font and letter spacing differ between them.
TTexLabelEx* WelcomeLabel(TMaster& owner, TIndexedTextureFont* font, int32_t spacing, int32_t topRow,
                          const std::string& text) {
  TTexLabelExParams p;
  p.Font = font;
  p.LetterSpacing = spacing;
  p.HorzAlign = 0;
  p.VertAlign = 2;
  p.Text = text;
  auto* l = Make<TTexLabelEx>(owner, p);
  l->StateBlock1 = sbBlend_T_T;
  l->CentreX = PixelCornerX(380);
  l->CentreY = PixelCornerY(topRow);
  return l;
}

}  // namespace

// ---- TMainMenuButtonMaster ----

void TMainMenuButtonMaster::ApplyStateLabel(int32_t index, TButtonState state) {
  // The base goes first, so that whatever font it gives the caption, Start ends up with the big
  // one.
  TButtonMaster::ApplyStateLabel(index, state);
  if (index == btStart) ApplyBigFont(state);
}

void TMainMenuButtonMaster::ApplyBigFont(TButtonState state) {
  TTexLabelEx* l = Buttons[btStart].CaptionLabel;
  // A disabled Start keeps the look the base gave it, and a button without a caption label is
  // skipped.
  if (!l || state == bsDisabled) return;
  l->Font = state == bsNormal ? FontMenuBigButtons : FontMenuBigActButtons;
  // Glyph sizes change with the font, so the vertices are rebuilt first and uploaded afterwards.
  l->UpdateVertices();
  l->UploadVertices();
}

// ---- TNameLabel ----

TNameLabel::TNameLabel() : TCurrent<TNameLabel>(NameLabel, this) {
  WelcomeLine = WelcomeLabel(*this, FontWelcome, -2, 18, MenuText("TEXT_WelcomeToTheKorvelin"));
  // The name is put in lower case here and again in UpdateNameLabel; both places have to treat it
  // alike, or the line would change its look after a rename.
  NameLine = WelcomeLabel(*this, FontPlayer2, 1, 37, LowerCase1251(CurPlayer().Name));
  HintLine = WelcomeLabel(*this, FontWelcome, -2, 68, MenuText("TEXT_IfThisIsNotYouClickHere"));
}

TNameLabel::~TNameLabel() = default;

bool TNameLabel::MouseOver() {
  return (WelcomeLine && WelcomeLine->MouseOver()) || (NameLine && NameLine->MouseOver()) ||
         (HintLine && HintLine->MouseOver());
}

void TNameLabel::HandleMouse() {
  if (!MyMouse || !MyMouse->Pressed(0) || !MouseOver()) return;
  // The owner is told on the press itself, despite the handler's name. An owner that is not a
  // TW_Menu gets no call, but the click still sounds.
  if (auto* w = dynamic_cast<TW_Menu*>(Owner)) w->OnMouseButtonUp(this);
  if (SoundDepot) SoundDepot->PlaySample(TSample::Button2);
}

void TNameLabel::UpdateCursor() {
  // While another window is the current one, for example a dialog over the menu, the label asks
  // for no cursor.
  if (Owner && Owner == CurrentWindow && MouseOver()) RequestControlCursor();
}

// ---- TW_MenuMain ----

TW_MenuMain::TW_MenuMain() : TCurrent<TW_MenuMain>(MainMenuWindow, this) {
  HelpShown = 0;
  MenuBack = Make<TMenuBack>(*this);
  Panel = Make<TTexRect256>(*this, 230, 110, "\\Textures\\MainMenu_Panel.tga", false, 128);
  Panel->StateBlock1 = sbBlend_T_T;
  CreateCaption(MenuText("TEXT_Title_MENU"), "", 16, 0);
  NewGameDialog = nullptr;
  CreateControls();
  // Makes the welcome lines only if a player is selected; otherwise NameLabel stays unset.
  UpdateNameLabel();
  AddPassageEffect(*this);
  if (SoundDepot) SoundDepot->PlayMusic(TSample::Music_Menu, 1, true);
}

TW_MenuMain::~TW_MenuMain() {
  // Children go while this is still a complete TW_MenuMain. Left to a base destructor, a child
  // calling back into its owner would no longer reach this class's overrides.
  FreeChildren();
}

void TW_MenuMain::CreateControls() {
  auto* g = Make<TMainMenuButtonMaster>(*this, 230, 110);
  ButtonMaster = g;
  g->SetStandardLooks(-2);
  for (int32_t i = 0; i < 5; ++i) {
    const TButtonRow& b = kMainButtons[i];
    // Positions count from the group's origin, the panel's corner: Start lands at pixel 230 + 64 =
    // 294, 110 + 82 = 192. The row holds a language key, so the text is looked up here.
    g->CreateButton(i, b.X, b.Y, b.W, b.H, b.Texture, MenuText(b.Caption));
  }
  // Has to follow the loop, since it reads the Start button's caption label.
  g->ApplyBigFont(bsNormal);
}

// Keys and mouse are refused while the button group is busy or a passage effect is present, so a
// second choice cannot be made during either.
bool TW_MenuMain::CanInput() { return !(ButtonMaster && ButtonMaster->Busy) && !PassageEffect; }

bool TW_MenuMain::HandleKey(uint16_t key) {
  if (!CanInput()) return false;
  if (ButtonMaster->HandleKey(key)) return true;
  if (!KeySetEquals({plat::VK_ESCAPE})) return false;
  // Escape is tried only after the buttons have declined the key. It presses Exit instead of
  // opening the question directly.
  ButtonMaster->SetButtonPressed(btExit);
  return true;
}

void TW_MenuMain::HandleMouse() {
  if (!CanInput()) return;
  ButtonMaster->HandleMouse();
  if (NameLabel) NameLabel->HandleMouse();
}

void TW_MenuMain::Draw() {
  if (Visible) TMaster::Draw();
}

void TW_MenuMain::OnButtonUp(TButtonMaster*, int32_t index) {
  switch (index) {
    case btStart:
      // Without a player there is no game to continue, so the player window opens first, with true
      // marking that it was reached from Start. Otherwise the box asks whether to continue, and
      // its address in NewGameDialog identifies it later.
      if (GameDat.CurrentPlayer <= 0)
        Make<TW_MenuPlayer>(*this, true);
      else
        Make<TW_Dialog>(*this, &NewGameDialog, MenuText("TEXT_Title_NEWGAME"), MenuText("TEXT_Subtitle_ContinueOldGame"),
                        dkContinueNewGame);
      break;
    case btOptions:
      Make<TW_MenuOptions>(*this);
      break;
    case btHiScores:
      // High scores and About replace the menu, so it marks itself Dead. Options and Exit open
      // children instead, and the menu stays beneath them.
      Dead = true;
      SwitchToHiScores(0);
      break;
    case btAbout:
      Dead = true;
      SwitchToHelp(0);
      break;
    case btExit:
      Make<TW_Dialog>(*this, &LeaveDialog, MenuText("TEXT_Title_EXITPROGRAM"), MenuText("TEXT_Subtitle_ExitProgram"),
                      dkYesNo);
      break;
    default:
      break;
  }
}

void TW_MenuMain::OnDialogButtonUp(TW_Menu* dialog, int32_t index) {
  // The extra test for null keeps a null dialog from matching a shared pointer that is null as
  // well.
  if (dialog == NewGameDialog && dialog) {
    if (index == 0) {
      Dead = true;
      ContinueCampaign();
    } else if (index == 1) {
      // A new game wipes progress, so button 1 only asks a second question; the wiping waits for
      // button 0 of that box.
      Make<TW_Dialog>(*this, &DeleteProgressDialog, MenuText("TEXT_Title_NEWGAME"),
                      MenuText("TEXT_Subtitle_DeleteAllProgress"), dkOkCancel);
    }
  } else if (dialog == DeleteProgressDialog && dialog) {
    if (index == 0) {
      // The reset profile is saved before the campaign starts. ContinueCampaign comes last because
      // it has to run with Level already at 0.
      RestartPlayer(GameDat.CurrentPlayer);
      SaveGameDat();
      Dead = true;
      CurPlayer().Level = 0;
      ContinueCampaign();
    }
  } else if (dialog == LeaveDialog && dialog) {
    if (index == 0) {
      // Nothing is closed here: the answer only sets the two flags, and the handler returns
      // normally.
      AppCommand = 1;
      ForcedQuit = 1;
    }
  }
}

void TW_MenuMain::OnMouseButtonUp(TBasic* sender) {
  // NameLabel is null when no player is selected, so a null sender is excluded first. False tells
  // the player window that it was not opened from Start.
  if (sender && sender == NameLabel) Make<TW_MenuPlayer>(*this, false);
}

void TW_MenuMain::UpdateNameLabel() {
  if (GameDat.CurrentPlayer == 0) {
    if (NameLabel) {
      // The label is only marked here, and the pointer is cleared at once. HandleMouse then skips
      // it, and a later call can make a new label.
      NameLabel->Dead = true;
      NameLabel = nullptr;
    }
  } else if (NameLabel) {
    NameLabel->NameLine->SetText(LowerCase1251(CurPlayer().Name));
  } else {
    // The result is not stored here: the label's constructor hands NameLabel to its TCurrent base.
    Make<TNameLabel>(*this);
  }
}

// ---- TW_MenuOptions ----

namespace {
constexpr int32_t kOptionsX = 183, kOptionsY = 30;
}

TW_MenuOptions::TW_MenuOptions() : TCurrent<TW_MenuOptions>(OptionsWindow, this) {
  Panel = Make<TTexRect256>(*this, kOptionsX, kOptionsY, "\\Textures\\Options_Panel.tga", false, 128);
  Panel->StateBlock1 = sbBlend_T_T;
  CreateCaption(MenuText("TEXT_Title_OPTIONS"), "", 16, 0);
  CreateControls();
  const int32_t px = kOptionsX, py = kOptionsY;
  // Bars and boxes take positions with the panel's origin added, so the first pair here is 183 +
  // 200 = 383, 30 + 84 = 114. The buttons in CreateControls count from their group instead.
  MusicBar = Make<TTrackBar>(*this, px + 200, py + 84, px + 80, py + 101, 239, 13, -10, -7,
                             MenuText("TEXT_TrackBar_Music"), txOptionsMusicMark, txOptionsMusicTrack);
  SoundBar = Make<TTrackBar>(*this, px + 200, py + 134, px + 80, py + 149, 239, 13, -10, -7,
                             MenuText("TEXT_TrackBar_Sound"), txOptionsMusicMark, txOptionsMusicTrack);
  FullScreenBox = Make<TCheckBox>(*this, MenuText("TEXT_CheckBox_Fullscren"), px + 96, py + 174, 10, -3, false);
  ShowHelpBox = Make<TCheckBox>(*this, MenuText("TEXT_CheckBox_ShowHelp"), px + 96, py + 211, 10, -3, false);
  DragNDropBox = Make<TCheckBox>(*this, MenuText("TEXT_CheckBox_DragNDrop"), px + 96, py + 249, 10, -3, false);
  // Values are loaded before OnChange is attached. The other way round, loading could run
  // ControlChanged and request a display switch just by opening the window.
  ShowHelpBox->SetChecked(GameDat.ShowHelp != 0);
  FullScreenBox->SetChecked(GameDat.FullScreen != 0);
  DragNDropBox->SetChecked(GameDat.DragNDrop != 0);
  MusicBar->SetPosition(GameDat.MusicVolume);
  SoundBar->SetPosition(GameDat.SoundVolume);
  const TChangeEvent changed = [this](TBasic* s) { ControlChanged(s); };
  ShowHelpBox->OnChange = FullScreenBox->OnChange = DragNDropBox->OnChange = changed;
  MusicBar->OnChange = SoundBar->OnChange = changed;
  // The opening values, compared and restored by Cancel; they are needed because ControlChanged
  // overwrites GameDat directly.
  SavedFullScreen = GameDat.FullScreen;
  SavedShowHelp = GameDat.ShowHelp;
  SavedDragNDrop = GameDat.DragNDrop;
  SavedMusicVolume = GameDat.MusicVolume;
  SavedSoundVolume = GameDat.SoundVolume;
}

TW_MenuOptions::~TW_MenuOptions() {
  // The controls' callbacks capture this, so the controls are freed while the window is still
  // whole.
  FreeChildren();
}

void TW_MenuOptions::CreateControls() {
  ButtonMaster = Make<TButtonMaster>(*this, kOptionsX, kOptionsY);
  ButtonMaster->SetStandardLooks(-3);
  ButtonMaster->CreateButton(0, 64, 277, 132, 46, txMainMenuButtonExit, MenuText("TEXT_Ok"));
  ButtonMaster->CreateButton(1, 201, 277, 132, 46, txMainMenuButtonExit, MenuText("TEXT_Cancel"));
  ButtonMaster->SetButtonActive(0);
}

bool TW_MenuOptions::CanInput() { return !ButtonMaster->Busy; }

bool TW_MenuOptions::HandleKey(uint16_t key) {
  if (ButtonMaster->HandleKey(key)) return true;
  if (!KeySetEquals({plat::VK_ESCAPE})) return false;
  // Button 1 is Cancel, so Escape does not stand for accepting the changes.
  ButtonMaster->SetButtonPressed(1);
  return true;
}

void TW_MenuOptions::HandleMouse() {
  if (!CanInput()) return;
  ButtonMaster->HandleMouse();
  FullScreenBox->HandleMouse();
  ShowHelpBox->HandleMouse();
  DragNDropBox->HandleMouse();
  MusicBar->HandleMouse();
  SoundBar->HandleMouse();
}

void TW_MenuOptions::ControlChanged(TBasic* sender) {
  if (sender == ShowHelpBox) {
    GameDat.ShowHelp = ShowHelpBox->Checked ? 1 : 0;
  } else if (sender == FullScreenBox) {
    GameDat.FullScreen = FullScreenBox->Checked ? 1 : 0;
    AppCommand = 2;  // the display mode switches after the frame update
  } else if (sender == DragNDropBox) {
    GameDat.DragNDrop = DragNDropBox->Checked ? 1 : 0;
  } else if (sender == MusicBar) {
    GameDat.MusicVolume = MusicBar->Position;
    if (SoundDepot) SoundDepot->UpdateMusicVolume();
  } else if (sender == SoundBar) {
    GameDat.SoundVolume = SoundBar->Position;
    // Gives the user a sample to judge the volume by. The test keeps a drag, which can report many
    // changes, from starting it again while it is still playing.
    if (SoundDepot && !SoundDepot->IsLoopPlaying(TSample::TrackBarMove)) SoundDepot->PlaySample(TSample::TrackBarMove);
  }
}

void TW_MenuOptions::OnButtonUp(TButtonMaster*, int32_t index) {
  if (index == 0) {
    Dead = true;
    // GameDat already holds the new settings. Only help and drag mode are also copied into the
    // player's record, and only for a number from 1 to PlayerCount; the display mode and the
    // volumes are not kept per player.
    if (GameDat.CurrentPlayer >= 1 && GameDat.CurrentPlayer <= GameDat.PlayerCount) {
      TPlayerRec& p = GameDat.Players[static_cast<size_t>(GameDat.CurrentPlayer)];
      p.ShowHelp = GameDat.ShowHelp;
      p.DragNDrop = GameDat.DragNDrop;
    }
  } else if (index == 1) {
    Dead = true;
    // Values go back through the controls, relying on OnChange to run ControlChanged, which
    // rewrites GameDat and repeats the side effects. If full screen went from 0 to 1, unticking
    // the box writes 0 and requests the display switch again. Unchanged settings are skipped, so
    // they cause no needless switch.
    if (GameDat.FullScreen != SavedFullScreen) FullScreenBox->SetChecked(SavedFullScreen != 0);
    if (GameDat.ShowHelp != SavedShowHelp) ShowHelpBox->SetChecked(SavedShowHelp != 0);
    if (GameDat.DragNDrop != SavedDragNDrop) DragNDropBox->SetChecked(SavedDragNDrop != 0);
    if (GameDat.MusicVolume != SavedMusicVolume) MusicBar->SetPosition(SavedMusicVolume);
    if (GameDat.SoundVolume != SavedSoundVolume) SoundBar->SetPosition(SavedSoundVolume);
  }
}

}  // namespace selv
