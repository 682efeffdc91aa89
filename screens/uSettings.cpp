/*
 * Shows the start-up options dialog, keeps its lists in step with the display adapter and turns
 * the selected rows into the Options record. Created reads the adapter's modes into ModeTable_,
 * then loads the stored options or sets defaults. Resolution, depth and rate form a chain: each
 * list is filled from the row selected in the one before, so they must be refilled in that order.
 * Changes are found by reading the form into a copy of Options and comparing the two. The dialog
 * runs in this process or in a child, whose saved file is then read.
 */
#include "screens/uSettings.h"

#include <csignal>
#include <exception>

#include "core/uErrorLog.h"
#include "core/uFormats.h"
#include "core/uUtils.h"
#include "platform/audio/Audio.h"
#include "platform/gfx/VideoMemory.h"
#include "platform/win/Sys.h"
#include "platform/win/Window.h"

namespace selv {

using plat::dlg::Answer;
using plat::dlg::Buttons;
using plat::dlg::Kind;

const char* const TForm1::kCaption = "Vandrimor Options";

namespace {

// The place of an entry is what gets saved: SpiralType and BlendMode store the row, SpiralCount
// the row plus one. Reordering entries would change what an existing options file selects.
const char* const kSpiralTypes[] = {"First", "Second", "Third"};
const char* const kSpiralCounts[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
const char* const kBlendModes[] = {"Bright", "Colored", "Combined"};

// Formats tried for a depth: 32 bits from the first, 16 bits from the third.
const TFormat kBackBufferFormats[] = {FMT_X8R8G8B8, FMT_A8R8G8B8, FMT_R5G6B5, FMT_X1R5G5B5,
                                      FMT_A1R5G5B5, FMT_X4R4G4B4, FMT_A4R4G4B4};

constexpr uint32_t kMinWidth = 800, kMinHeight = 600;

}  // namespace

// Rows must stand in the order of the Ctl enum, which is how the code addresses controls:
// ModeListBox is 4, so it is the fifth row, and its parent is GroupBox2, number 3. A new control
// goes at the same place in both.
const plat::dlg::FormLayout& TForm1::Layout() {
  // Indexed by Ctl; positions relative to the parent group box.
  static const plat::dlg::FormLayout layout{
      359, 187,
      {
          {Kind::GroupBox, -1, 8, 4, 101, 62, "Settings"},
          {Kind::RadioButton, Settings, 8, 17, 73, 17, "Custom"},
          {Kind::RadioButton, Settings, 8, 35, 73, 17, "Desktop"},
          {Kind::GroupBox, -1, 116, 4, 238, 62, "Screen mode"},
          {Kind::DropDownList, GroupBox2, 9, 22, 105, 21, ""},
          {Kind::DropDownList, GroupBox2, 117, 22, 55, 21, ""},
          {Kind::DropDownList, GroupBox2, 176, 22, 55, 21, ""},
          {Kind::GroupBox, -1, 8, 68, 346, 77, ""},
          {Kind::TitleCheckBox, BoxAdvancedOptions, 9, 0, 108, 17, "Advanced options"},
          {Kind::Label, BoxAdvancedOptions, 9, 22, 0, 0, "Spiral type:"},
          // The advanced lists are read-only: free text would leave no row to save.
          {Kind::DropDownList, BoxAdvancedOptions, 72, 20, 93, 21, ""},
          {Kind::Label, BoxAdvancedOptions, 9, 48, 0, 0, "Spiral count:"},
          {Kind::DropDownList, BoxAdvancedOptions, 72, 46, 93, 21, ""},
          {Kind::Label, BoxAdvancedOptions, 183, 22, 0, 0, "Blend mode:"},
          {Kind::DropDownList, BoxAdvancedOptions, 246, 20, 93, 21, ""},
          {Kind::Button, -1, 179, 156, 81, 23, "Ok"},
          {Kind::Button, -1, 272, 156, 81, 23, "Cancel"},
      },
      bOk,
      bCancel};
  return layout;
}

TSettingsPlatform DefaultSettingsPlatform() {
  TSettingsPlatform p;
  p.CreateD3D = [] { return plat::gfx::CreateObject(); };
  p.VideoMemory = [] { return plat::gfx::TotalVideoMemory(); };
  p.SoundTest = [] {
    plat::IAudio& a = plat::MixerAudio();
    if (!a.Init(-1, 44100, plat::AUDIO_INIT_KEEP_VOLUME)) return false;
    a.Free();
    return true;
  };
  return p;
}

TForm1::TForm1(TSettingsPlatform platform) : Platform_(std::move(platform)) {}

TForm1::~TForm1() = default;

// Form_ is set first because the later steps go through it, and the fixed lists are filled before
// LoadSettings or SetDefaults selects rows in them.
void TForm1::Created(plat::dlg::Form& form) {
  Form_ = &form;
  for (const char* s : kSpiralTypes) form.AddItem(SpiralType, s);
  for (const char* s : kSpiralCounts) form.AddItem(SpiralCount, s);
  for (const char* s : kBlendModes) form.AddItem(BlendMode, s);
  AskOnClose_ = true;
  if (!ReadDisplayModes()) return;
  if (!LoadSettings()) SetDefaults();
  UpdateCaption(kNone);
}

// Builds ModeTable_ as a tree in the adapter's order: 1024 x 768 at 32 bits with 60 and 75 Hz
// becomes one resolution with one depth and two rates. Returns false, with the form told to close,
// when there is no Direct3D object.
bool TForm1::ReadDisplayModes() {
  D3D_.reset(Platform_.CreateD3D ? Platform_.CreateD3D() : nullptr);
  if (!D3D_) {
    Form_->Ask("Direct3D8 interface creation failed\nPlease, install DirectX 8.1 or higher", Buttons::Ok);
    Form_->Ask("The application will now exit", Buttons::Ok);
    Form_->Close();
    return false;
  }
  DesktopMode_ = D3D_->GetAdapterDisplayMode();
  VideoMemory_ = Platform_.VideoMemory ? Platform_.VideoMemory() : 0;
  // Only a known small video memory limits the modes to 800 x 600.
  bool small = VideoMemory_ != 0 && VideoMemory_ < kMinVideoMemory;
  uint32_t maxW = small ? kMinWidth : UINT32_MAX, maxH = small ? kMinHeight : UINT32_MAX;
  uint32_t n = D3D_->GetAdapterModeCount();
  for (uint32_t i = 0; i < n; ++i) {
    plat::gfx::DisplayMode m;
    if (D3D_->EnumAdapterModes(i, m) < 0) continue;
    if (m.Width < kMinWidth || m.Width > maxW || m.Height < kMinHeight || m.Height > maxH) continue;
    TResolution* r = nullptr;
    for (TResolution& x : ModeTable_)
      if (x.Width == m.Width && x.Height == m.Height) r = &x;
    if (!r) {
      // A full table turns away new resolutions only; further depths and rates of those already in
      // it are still taken.
      if (ModeTable_.size() >= kMaxResolutions) continue;
      ModeTable_.push_back({m.Width, m.Height, {}});
      r = &ModeTable_.back();
    }
    int32_t bits = FormatBits(m.Format);
    TDepth* d = nullptr;
    for (TDepth& x : r->Depths)
      if (x.Bits == bits) d = &x;
    if (!d) {
      if (r->Depths.size() >= kMaxDepths) continue;
      r->Depths.push_back({bits, {}});
      d = &r->Depths.back();
    }
    // Two formats of equal depth, such as X8R8G8B8 and A8R8G8B8, can bring the same rate twice, so
    // repeats are dropped.
    bool listed = false;
    for (uint32_t hz : d->Rates) listed = listed || hz == m.RefreshRate;
    if (!listed && d->Rates.size() < kMaxRates) d->Rates.push_back(m.RefreshRate);
  }
  return true;
}

// Goes from the list row through Listed_ to the ModeTable_ entry, because resolutions larger than
// the desktop get no row and the two numberings can differ. Returns null when no row is selected.
const TForm1::TResolution* TForm1::SelectedResolution() {
  int row = Form_->ItemIndex(ModeListBox);
  if (row < 0 || row >= static_cast<int>(Listed_.size())) return nullptr;
  return &ModeTable_[static_cast<size_t>(Listed_[static_cast<size_t>(row)])];
}

const TForm1::TDepth* TForm1::SelectedDepth() {
  const TResolution* r = SelectedResolution();
  int row = Form_->ItemIndex(PixelDepthBox);
  if (!r || row < 0 || row >= static_cast<int>(r->Depths.size())) return nullptr;
  return &r->Depths[static_cast<size_t>(row)];
}

// Refills the resolutions that fit the desktop and restores the selection by row number. A row
// past the new end moves to the last: row 5 of a list now 3 long becomes row 2, and an empty list
// gives -1, no selection.
void TForm1::FillModeList() {
  int was = Form_->ItemIndex(ModeListBox);
  Form_->ClearItems(ModeListBox);
  Listed_.clear();
  for (size_t i = 0; i < ModeTable_.size(); ++i) {
    const TResolution& r = ModeTable_[i];
    if (r.Width > DesktopMode_.Width || r.Height > DesktopMode_.Height) continue;
    Form_->AddItem(ModeListBox, std::to_string(r.Width) + "x" + std::to_string(r.Height));
    Listed_.push_back(static_cast<int>(i));
  }
  int count = static_cast<int>(Listed_.size());
  if (was >= 0) Form_->SetItemIndex(ModeListBox, was < count ? was : count - 1);
}

// Selects, with pickDesktop, the first depth equal to the desktop's; otherwise the first row for
// mode 0 and the deepest for other modes. With 16 and 32 bits listed in that order, mode 0 picks
// row 0 and mode 1 picks row 1. Without a selected resolution the list stays empty.
void TForm1::FillDepthList(bool pickDesktop, int mode) {
  Form_->ClearItems(PixelDepthBox);
  const TResolution* r = SelectedResolution();
  if (!r) return;
  int pick = -1;
  int32_t desktopBits = FormatBits(DesktopMode_.Format);
  for (size_t i = 0; i < r->Depths.size(); ++i) {
    int32_t bits = r->Depths[i].Bits;
    Form_->AddItem(PixelDepthBox, std::to_string(bits) + " bit");
    int row = static_cast<int>(i);
    if (pickDesktop) {
      if (bits == desktopBits && pick < 0) pick = row;
    } else if (mode == 0) {
      if (pick < 0) pick = row;
    } else if (pick < 0 || bits > r->Depths[static_cast<size_t>(pick)].Bits) {
      // The deepest depth, whatever order the adapter listed its depths in.
      pick = row;
    }
  }
  Form_->SetItemIndex(PixelDepthBox, pick);
}

// Reads the selected depth, so FillDepthList must have run first. With pickDesktop and no rate
// equal to the desktop's, no rate is selected.
void TForm1::FillRateList(bool pickDesktop, int mode) {
  Form_->ClearItems(RefreshRateBox);
  const TDepth* d = SelectedDepth();
  if (!d) return;
  int pick = -1;
  for (size_t i = 0; i < d->Rates.size(); ++i) {
    Form_->AddItem(RefreshRateBox, std::to_string(d->Rates[i]) + " Hz");
    int row = static_cast<int>(i);
    if (pickDesktop) {
      if (d->Rates[i] == DesktopMode_.RefreshRate && pick < 0) pick = row;
    } else if (mode == 0) {
      if (pick < 0) pick = row;
    } else {
      pick = row;
    }
  }
  Form_->SetItemIndex(RefreshRateBox, pick);
}

// Takes the first format the device accepts, searching to the end of the table, so a 32-bit choice
// whose two formats both fail goes on to the 16-bit ones. If none is accepted the format is 0; a
// depth other than 32 or 16 keeps the earlier format.
void TForm1::SelectFormat() {
  int32_t depth = ValInt(Form_->ItemText(PixelDepthBox, Form_->ItemIndex(PixelDepthBox)));
  size_t start;
  if (depth == 32) start = 0;
  else if (depth == 16) start = 2;
  else return;
  BackBufferFormat_ = 0;
  if (!D3D_) return;
  for (size_t i = start; i < std::size(kBackBufferFormats); ++i) {
    TFormat f = kBackBufferFormats[i];
    if (D3D_->CheckDeviceType(f, f, false) >= 0) {
      BackBufferFormat_ = f;
      return;
    }
  }
}

// Each list is filled only after the one it depends on has its selection. If no row has the
// desktop's size, the selections stay as they were.
void TForm1::SelectDesktopMode() {
  for (int row = Form_->ItemCount(ModeListBox) - 1; row >= 0; --row) {
    const TResolution& r = ModeTable_[static_cast<size_t>(Listed_[static_cast<size_t>(row)])];
    if (r.Width != DesktopMode_.Width || r.Height != DesktopMode_.Height) continue;
    Form_->SetItemIndex(ModeListBox, row);
    FillDepthList(true, 0);
    FillRateList(true, 0);
    SelectFormat();
    return;
  }
}

void TForm1::SettingsClick(int changed) {
  if (Form_->Checked(rbDesktop)) SelectDesktopMode();
  UpdateControls(changed);
}

// Refills the lists below the changed control: a new resolution refills depth and rate, a new
// depth only the rate, and a new rate or kNone neither. On the Desktop choice nothing is refilled.
void TForm1::UpdateControls(int changed) {
  bool custom = !Form_->Checked(rbDesktop);
  for (int c : {GroupBox2, ModeListBox, PixelDepthBox, RefreshRateBox}) Form_->SetEnabled(c, custom);
  if (custom) {
    FillModeList();
    // The control the user changed stands for the one with the focus.
    if (changed == ModeListBox) {
      FillDepthList(false, 1);
      FillRateList(false, 0);
      SelectFormat();
    } else if (changed == PixelDepthBox) {
      FillRateList(false, 0);
      SelectFormat();
    }
  }
  bool advanced = Form_->Checked(cbAdvancedOptions);
  for (int c : {Label1, SpiralType, Label2, SpiralCount, Label3, BlendMode}) Form_->SetEnabled(c, advanced);
}

void TForm1::UpdateCaption(int changed) {
  // The dependent lists are refilled first, so the asterisk reflects what they now show.
  UpdateControls(changed);
  Form_->SetCaption(IsChanged() ? std::string(kCaption) + " *" : std::string(kCaption));
}

// The first answer is kept, because GetSettings asks on each comparison and would otherwise open
// the audio device again and again. An unset test counts as no sound.
bool TForm1::SoundTest() {
  if (!Sound_) Sound_ = Platform_.SoundTest && Platform_.SoundTest();
  return *Sound_;
}

// SelectFormat runs first so that Format belongs to the depth now shown. Windowed, WindowBorder,
// VSync and WaitGPU have no control here and get fixed values.
void TForm1::GetSettings(TOptionsRec& o) {
  SelectFormat();
  o.Preset = Form_->Checked(rbCustom) ? 0 : 1;
  o.Windowed = 0;
  std::string res = Form_->ItemText(ModeListBox, Form_->ItemIndex(ModeListBox));
  // In "800x600" x is 3, so "800" gives the width and "600" the height; text without an "x" gives
  // height 0.
  size_t x = res.find('x');
  o.Width = ValInt(res.substr(0, x));
  o.Height = x == std::string::npos ? 0 : ValInt(res.substr(x + 1));
  o.Format = BackBufferFormat_;
  o.RefreshRate = ValInt(Form_->ItemText(RefreshRateBox, Form_->ItemIndex(RefreshRateBox)));
  o.WindowBorder = 0;
  o.VSync = 1;
  o.SoundEnabled = SoundTest();
  o.WaitGPU = 0;
  o.AdvancedOpt = Form_->Checked(cbAdvancedOptions);
  o.SpiralType = Form_->ItemIndex(SpiralType);
  o.SpiralCount = Form_->ItemIndex(SpiralCount) + 1;
  o.BlendMode = Form_->ItemIndex(BlendMode);
}

// The copy starts from Options, so a field that GetSettings does not fill compares equal. The
// fixed fields count too: a stored Windowed of 1 makes the form changed from the start.
bool TForm1::IsChanged() {
  TOptionsRec s = Options;
  GetSettings(s);
  const TOptionsRec& o = Options;
  return s.Preset != o.Preset || s.Windowed != o.Windowed || s.Width != o.Width || s.Height != o.Height ||
         s.Format != o.Format || s.RefreshRate != o.RefreshRate || s.WindowBorder != o.WindowBorder ||
         s.VSync != o.VSync || s.SoundEnabled != o.SoundEnabled || s.WaitGPU != o.WaitGPU ||
         s.AdvancedOpt != o.AdvancedOpt || s.SpiralType != o.SpiralType || s.SpiralCount != o.SpiralCount ||
         s.BlendMode != o.BlendMode;
}

// Options takes the form's values before the file is written, so even after a failed write
// IsChanged finds no difference and closing does not ask again.
void TForm1::SaveSettings() {
  GetSettings(Options);
  try {
    SaveOptions();
  } catch (...) {
    // An options file that cannot be written ends the program at start-up; the error must not
    // unwind through the form's event loop, so the form closes and the hook throws it again.
    SaveError_ = std::current_exception();
    Form_->Close();
    return;
  }
  UpdateCaption(kNone);
}

// The defaults are selected in the form only and reach Options when it is saved. The mode list is
// filled first because SelectDesktopMode searches its rows.
void TForm1::SetDefaults() {
  Options = TOptionsRec{};
  FillModeList();
  Form_->SetChecked(rbDesktop, true);
  Form_->SetItemIndex(SpiralType, 1);   // "Second"
  Form_->SetItemIndex(SpiralCount, 7);  // "8"
  Form_->SetItemIndex(BlendMode, 0);    // "Bright"
  SettingsClick(kNone);
}

bool TForm1::LoadSettings() {
  if (!LoadOptions()) return false;
  const TOptionsRec& o = Options;
  Form_->SetChecked(o.Preset == 0 ? rbCustom : rbDesktop, true);
  Form_->SetChecked(cbAdvancedOptions, o.AdvancedOpt != 0);
  Form_->SetItemIndex(SpiralType, o.SpiralType);
  Form_->SetItemIndex(SpiralCount, o.SpiralCount - 1);
  Form_->SetItemIndex(BlendMode, o.BlendMode);
  FillModeList();
  // Each choice is the largest value not above the stored one, found by value rather than by
  // row position, since the adapter's order need not be ascending.
  int best = -1;
  for (int row = 0; row < static_cast<int>(Listed_.size()); ++row) {
    const TResolution& r = ModeTable_[static_cast<size_t>(Listed_[static_cast<size_t>(row)])];
    // Both sides must fit. Comparing in 64 bits keeps a negative stored size negative instead of
    // turning it into a large unsigned number.
    if (static_cast<int64_t>(r.Width) > o.Width || static_cast<int64_t>(r.Height) > o.Height) continue;
    if (best < 0) {
      best = row;
      continue;
    }
    const TResolution& b = ModeTable_[static_cast<size_t>(Listed_[static_cast<size_t>(best)])];
    // The wider wins, then the taller: for a stored 1280 x 1024, 1280 x 960 beats 1280 x 720 and
    // 1024 x 768.
    if (r.Width > b.Width || (r.Width == b.Width && r.Height > b.Height)) best = row;
  }
  Form_->SetItemIndex(ModeListBox, best);
  FillDepthList(false, 0);
  if (const TResolution* r = SelectedResolution()) {
    int32_t bits = FormatBits(o.Format);
    int pick = -1;
    for (size_t i = 0; i < r->Depths.size(); ++i)
      if (r->Depths[i].Bits <= bits && (pick < 0 || r->Depths[i].Bits > r->Depths[static_cast<size_t>(pick)].Bits))
        pick = static_cast<int>(i);
    if (pick >= 0) Form_->SetItemIndex(PixelDepthBox, pick);
  }
  // The rates of the depth now selected, not of the first one.
  FillRateList(false, 0);
  if (const TDepth* d = SelectedDepth()) {
    int pick = -1;
    for (size_t i = 0; i < d->Rates.size(); ++i)
      if (static_cast<int64_t>(d->Rates[i]) <= o.RefreshRate &&
          (pick < 0 || d->Rates[i] > d->Rates[static_cast<size_t>(pick)]))
        pick = static_cast<int>(i);
    // With 75 Hz stored and rates of 60, 85 and 70, this selects 70. If all are higher, the first
    // row stays.
    if (pick >= 0) Form_->SetItemIndex(RefreshRateBox, pick);
  }
  return true;
}

void TForm1::Clicked(int control) {
  switch (control) {
    case rbCustom:
    case rbDesktop: SettingsClick(control); break;
    case bOk: bOkClick(); break;
    case bCancel: bCancelClick(); break;
    default: break;
  }
}

void TForm1::Changed(int control) { UpdateCaption(control); }

// After the save the form equals Options, so the CloseQuery inside CloseForm does not ask again.
// Answering No keeps the dialog open.
void TForm1::bOkClick() {
  if (IsChanged()) {
    if (Form_->Ask("Save changes end exit?", Buttons::YesNo) != Answer::Yes) return;
    SaveSettings();
  }
  CloseForm();
}

void TForm1::bCancelClick() {
  if (IsChanged() && Form_->Ask("Exit without saving? (проверить корректность фразы!)", Buttons::YesNo) != Answer::Yes)
    return;
  // The player has already agreed to drop the changes, so CloseQuery must not offer to save them.
  AskOnClose_ = false;
  CloseForm();
}

// Returns whether the form may close. Yes allows it even after a failed save, as the error waits
// in SaveError_ for ShowStartupDialog to throw.
bool TForm1::CloseQuery() {
  if (!IsChanged() || !AskOnClose_) return true;
  switch (Form_->Ask("Save changes?", Buttons::YesNoCancel)) {
    case Answer::Cancel: return false;
    case Answer::Yes: SaveSettings(); return true;
    default: return true;
  }
}

void TForm1::CloseForm() {
  if (CloseQuery()) Form_->Close();
}

void TForm1::Help() { Form_->Ask("11111111", Buttons::Ok); }

namespace {

plat::dlg::RunResult ShowStartupDialog(const plat::dlg::TestRun* test) {
  TForm1 form(DefaultSettingsPlatform());
  std::string why;
  plat::dlg::RunResult r = plat::dlg::RunForm(TForm1::kCaption, TForm1::Layout(), form, why, test);
  if (r == plat::dlg::RunResult::NoRuntime || r == plat::dlg::RunResult::NoDisplay)
    LogLine("TForm1: the start-up dialog cannot run (" + why + "); the options take their defaults");
  if (form.SaveError()) std::rethrow_exception(form.SaveError());
  return r;
}

}  // namespace

void RunStartupDialog() {
  if (plat::HeadlessBoxes()) {
    LogLine("TForm1: the start-up dialog is not shown with headless boxes; the options take their defaults");
    return;
  }
  ShowStartupDialog(nullptr);
}

const char* const kStartupDialogArg = "--startup-dialog";

void RunStartupDialogProcess() {
  const plat::ChildEnd end = plat::RunOwnBinary(kStartupDialogArg);
  const std::string defaults = "; the options take their defaults";
  // These signals ask a process to end. Another one, such as SIGSEGV from a crash, reaches a later
  // branch, where the game goes on with its defaults.
  const bool endSignal = end.signalled && (end.status == SIGTERM || end.status == SIGINT || end.status == SIGHUP);
  if (plat::EndSignalled()) {
    // The game was asked to end while the dialog ran; the dialog was ended with it.
    LogLine("Project: The game was asked to end during the start-up dialog; the options were not read");
  } else if (end.started && endSignal) {
    // An end signal to the dialog's process ends the game too, as Ctrl+C in a terminal ends both.
    LogLine("Project: The start-up dialog ended by signal " + IntToText(end.status) + " (" +
            plat::SignalName(end.status) + "); the game ends too");
    plat::NoteEndSignal();
  } else if (!end.started)
    LogLine("Project: The start-up dialog could not be started (" + end.why + ")" + defaults);
  else if (end.signalled)
    LogLine("Project: The start-up dialog ended by signal " + IntToText(end.status) + " (" +
            plat::SignalName(end.status) + ")" + defaults);
  else if (end.status != 0)
    LogLine("Project: The start-up dialog ended with exit status " + IntToText(end.status) + defaults);
  else
    LoadOptions();  // what the dialog saved; nothing when it was not saved
}

plat::dlg::RunResult RunStartupDialog(const plat::dlg::TestRun& test) { return ShowStartupDialog(&test); }

}  // namespace selv
