#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/uOptions.h"
#include "platform/dialog/Dialog.h"
#include "platform/gfx/Device.h"

// The start-up options dialog: display mode, advanced settings and the sound test, written to
// the options file. Runs before the game window exists, only when the options file is missing.
namespace selv {

// What the dialog asks of the machine; tests replace each part.
struct TSettingsPlatform {
  std::function<plat::gfx::Object*()> CreateD3D;  // null: no graphics runtime
  std::function<uint64_t()> VideoMemory;           // total bytes; 0 = not known
  std::function<bool()> SoundTest;                 // the default output device can start
};
TSettingsPlatform DefaultSettingsPlatform();

class TForm1 : public plat::dlg::FormEvents {
 public:
  enum Ctl : int {
    Settings, rbCustom, rbDesktop, GroupBox2, ModeListBox, PixelDepthBox, RefreshRateBox,
    BoxAdvancedOptions, cbAdvancedOptions, Label1, SpiralType, Label2, SpiralCount, Label3, BlendMode,
    bOk, bCancel, kControlCount
  };
  static constexpr int kNone = -1;  // no control changed
  static constexpr int kMaxResolutions = 128, kMaxDepths = 16, kMaxRates = 128;
  static constexpr uint64_t kMinVideoMemory = 4194304;

  struct TDepth {
    int32_t Bits = 0;
    std::vector<uint32_t> Rates;
  };
  struct TResolution {
    uint32_t Width = 0, Height = 0;
    std::vector<TDepth> Depths;
  };

  static const plat::dlg::FormLayout& Layout();
  static const char* const kCaption;

  explicit TForm1(TSettingsPlatform platform);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // FormEvents
  void Created(plat::dlg::Form& form) override;
  void Clicked(int control) override;
  void Changed(int control) override;
  bool CloseQuery() override;
  void Help() override;

  bool IsChanged();
  void GetSettings(TOptionsRec& o);

  const std::vector<TResolution>& ModeTable() const { return ModeTable_; }
  plat::gfx::DisplayMode DesktopMode() const { return DesktopMode_; }
  TFormat BackBufferFormat() const { return BackBufferFormat_; }
  // The error of a save that failed; the form closed at once.
  std::exception_ptr SaveError() const { return SaveError_; }

 private:
  bool ReadDisplayModes();
  void FillModeList();
  void FillDepthList(bool pickDesktop, int mode);
  void FillRateList(bool pickDesktop, int mode);
  void SelectFormat();
  void SelectDesktopMode();
  void SettingsClick(int changed);
  void UpdateControls(int changed);
  void UpdateCaption(int changed);
  void SaveSettings();
  void SetDefaults();
  bool LoadSettings();
  void bOkClick();
  void bCancelClick();
  void CloseForm();
  bool SoundTest();
  const TResolution* SelectedResolution();
  const TDepth* SelectedDepth();

  TSettingsPlatform Platform_;
  plat::dlg::Form* Form_ = nullptr;
  plat::gfx::Handle<plat::gfx::Object> D3D_;
  plat::gfx::DisplayMode DesktopMode_;
  std::vector<TResolution> ModeTable_;
  std::vector<int> Listed_;  // resolution list row -> ModeTable_ entry
  uint64_t VideoMemory_ = 0;
  TFormat BackBufferFormat_ = 0;
  bool AskOnClose_ = true;
  std::optional<bool> Sound_;
  std::exception_ptr SaveError_;
};

// The shell's hook: runs the dialog, or logs why it cannot and leaves the options record as it is.
// Throws what SaveOptions threw when the file could not be written.
// With headless boxes (tests, runs without a player) the dialog is not shown, so nothing waits.
void RunStartupDialog();

// The argument that makes the program run the start-up dialog alone, as the shell's child.
extern const char* const kStartupDialogArg;

// The shell's hook in the game: runs the dialog in a child process of our own binary, started with
// kStartupDialogArg before the game sets up video, so no toolkit library is ever mapped in the
// game; then reads the options file the child wrote. A child that could not start, crashed or was killed leaves the options record as
// it is, with a line in the log that says why.
void RunStartupDialogProcess();

// The same with test steps run inside the dialog's event loop (whole-program tests); the dialog is
// shown whatever the boxes do. Returns how the form's run ended.
plat::dlg::RunResult RunStartupDialog(const plat::dlg::TestRun& test);

}  // namespace selv
