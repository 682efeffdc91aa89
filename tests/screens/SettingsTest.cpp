/*
 * Checks the options dialog's logic without a window or a real adapter. A test describes an
 * adapter, Open turns it into a fake platform for TForm1 and starts the form through FakeForm, and
 * the test then acts as the player with the User calls, queueing box answers before the press that
 * needs them. Results are read from the fake controls, the global Options and Options.txt in a
 * temporary working directory. Options is process-wide: the fixture empties it for each test, and
 * loops that open several forms empty it again for each case.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/uFormats.h"
#include "core/uOptions.h"
#include "platform/gfx/MemoryDevice.h"
#include "screens/uSettings.h"
#include "tests/screens/FakeForm.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using plat::dlg::Answer;
using plat::gfx::DisplayMode;

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

struct AdapterSetup {
  DisplayMode desktop;
  std::vector<DisplayMode> modes;
  std::vector<TFormat> displayFormats;  // empty: the formats of the modes
  uint64_t videoMemory = 64 * kMiB;
  bool sound = true;
  bool noD3D = false;
};

// The lambdas hold their own copies of the setup, so the platform outlives the caller's
// AdapterSetup, and changing that setup after Open has no effect.
TSettingsPlatform FakePlatform(const AdapterSetup& a) {
  TSettingsPlatform p;
  p.CreateD3D = [a]() -> plat::gfx::Object* {
    if (a.noD3D) return nullptr;
    auto* o = new plat::gfx::MemoryObject();
    o->Adapter.desktop = a.desktop;
    o->Adapter.modes = a.modes;
    o->Adapter.displayFormats = a.displayFormats;
    // An empty list does not mean that no format passes: it takes the format of each mode, repeats
    // included. A test that wants none to pass must name an unrelated format.
    if (a.displayFormats.empty())
      for (const DisplayMode& m : a.modes) o->Adapter.displayFormats.push_back(m.Format);
    return o;
  };
  p.VideoMemory = [a] { return a.videoMemory; };
  p.SoundTest = [a] { return a.sound; };
  return p;
}

std::vector<DisplayMode> Modes(std::initializer_list<DisplayMode> m) { return m; }

// The four resolutions of a common adapter, 32 bits at 60 and 75 Hz, as listed from small to large.
AdapterSetup Desktop1280() {
  AdapterSetup a;
  a.desktop = {1280, 1024, 75, FMT_X8R8G8B8};
  const uint32_t sizes[][2] = {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
  for (const auto& s : sizes)
    for (uint32_t hz : {60u, 75u}) a.modes.push_back({s[0], s[1], hz, FMT_X8R8G8B8});
  return a;
}

// Pads the key to 20 characters before the separating space, so Preset is followed by 15 spaces
// and its value. A key over 20 characters would wrap the unsigned subtraction and make the string
// constructor throw.
std::string Line(const std::string& key, const std::string& value) {
  return key + std::string(20 - key.size(), ' ') + " " + value + "\r\n";
}

// Builds the whole file, since tests compare it byte for byte: line order and CRLF endings count.
// The four values that are not parameters are ones no test here changes.
std::string OptionsText(int preset, int w, int h, const std::string& format, int hz, int sound, int advanced,
                        int spiralType, int spiralCount, int blend) {
  return Line("Preset", std::to_string(preset)) + Line("Windowed", "0") + Line("Width", std::to_string(w)) +
         Line("Height", std::to_string(h)) + Line("Format", format) + Line("RefreshRate", std::to_string(hz)) +
         Line("WindowBorder", "0") + Line("VSync", "1") + Line("SoundEnabled", std::to_string(sound)) +
         Line("WaitGPU", "0") + Line("AdvancedOpt", std::to_string(advanced)) +
         Line("SpiralType", std::to_string(spiralType)) + Line("SpiralCount", std::to_string(spiralCount)) +
         Line("BlendMode", std::to_string(blend));
}

class Settings : public ::testing::Test {
 protected:
  // Starts a fresh dialog in place of an earlier one. An Options.txt or Options value that the
  // dialog should find must be in place before this call; answers and user actions come after it,
  // on the new FakeForm.
  void Open(const AdapterSetup& a) {
    logic = std::make_unique<TForm1>(FakePlatform(a));
    form = std::make_unique<FakeForm>(*logic);
    form->Create();
  }
  std::vector<std::string> Items(int c) const { return form->Get(c).items; }

  // Members are destroyed in reverse order, so the form goes before the logic it was built on, and
  // Options is restored before the temporary folder is removed.
  testsupport::TempDataDir dir;
  testsupport::Override<TOptionsRec> keepOptions{Options, TOptionsRec{}};
  std::unique_ptr<TForm1> logic;
  std::unique_ptr<FakeForm> form;
};

}  // namespace

TEST_F(Settings, ModeListFollowsTheLimitsAndDesktopPicksTheDesktopMode) {
  struct Case {
    const char* name;
    uint64_t videoMemory;
    std::vector<std::string> rows;
    std::string desktopRow;  // what Desktop selects
  };
  // 1600x1200 is absent even when the memory is unknown, so the desktop's size limits the list by
  // itself. With 2 MiB the desktop's own 1280x1024 drops out too, which leaves Desktop no row to
  // select.
  const Case cases[] = {
      {"4 MiB lists up to the desktop size", 4 * kMiB, {"800x600", "1024x768", "1280x1024"}, "1280x1024"},
      {"unknown memory does not limit", 0, {"800x600", "1024x768", "1280x1024"}, "1280x1024"},
      {"2 MiB lists 800x600 only", 2 * kMiB, {"800x600"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options = TOptionsRec{};
    AdapterSetup a = Desktop1280();
    a.videoMemory = c.videoMemory;
    Open(a);
    EXPECT_EQ(Items(TForm1::ModeListBox), c.rows);
    EXPECT_TRUE(form->Checked(TForm1::rbDesktop));
    EXPECT_EQ(form->Selected(TForm1::ModeListBox), c.desktopRow);
    if (!c.desktopRow.empty()) {
      EXPECT_EQ(form->Selected(TForm1::PixelDepthBox), "32 bit");
      EXPECT_EQ(Items(TForm1::RefreshRateBox), (std::vector<std::string>{"60 Hz", "75 Hz"}));
      EXPECT_EQ(form->Selected(TForm1::RefreshRateBox), "75 Hz");
    }
    for (int ctl : {TForm1::GroupBox2, TForm1::ModeListBox, TForm1::PixelDepthBox, TForm1::RefreshRateBox})
      EXPECT_FALSE(form->Get(ctl).enabled) << ctl;
  }
}

TEST_F(Settings, ModeTableKeepsDepthsAndRatesInTheOrderMetAndStaysWithinItsLimits) {
  AdapterSetup a;
  a.desktop = {1024, 768, 60, FMT_X8R8G8B8};
  // 640x480 is left out although it fits the desktop, so entry 1 of the table is the first of the
  // 800x600 family added below.
  a.modes = Modes({{1024, 768, 60, FMT_X8R8G8B8},
                   {1024, 768, 75, FMT_X8R8G8B8},
                   {1024, 768, 60, FMT_R5G6B5},
                   {1024, 768, 75, FMT_A8R8G8B8},  // same depth as X8R8G8B8, same rate: not listed again
                   {640, 480, 60, FMT_X8R8G8B8}});
  // Both loops overrun a cap of 128. The 16-bit depth already holds 60 Hz, so its slot 127 gets
  // 100 + 126 = 226; the table already holds 1024x768, so its slot 127 gets width 800 + 126 = 926.
  // The widest size added is 999, under the desktop's 1024, so only the cap cuts the list.
  for (uint32_t i = 0; i < 200; ++i) a.modes.push_back({1024, 768, 100 + i, FMT_R5G6B5});
  for (uint32_t i = 0; i < 200; ++i) a.modes.push_back({800 + i, 600, 60, FMT_X8R8G8B8});
  Open(a);
  const auto& t = logic->ModeTable();
  ASSERT_EQ(t.size(), 128u);
  EXPECT_EQ(t[0].Width, 1024u);
  ASSERT_EQ(t[0].Depths.size(), 2u);
  EXPECT_EQ(t[0].Depths[0].Bits, 32);
  EXPECT_EQ(t[0].Depths[0].Rates, (std::vector<uint32_t>{60, 75}));
  EXPECT_EQ(t[0].Depths[1].Bits, 16);
  ASSERT_EQ(t[0].Depths[1].Rates.size(), 128u);
  EXPECT_EQ(t[0].Depths[1].Rates[0], 60u);
  EXPECT_EQ(t[0].Depths[1].Rates[127], 226u);
  EXPECT_EQ(t[1].Width, 800u);
  EXPECT_EQ(t[127].Width, 926u);
}

// The single mode equals the desktop's, yet 640x480 lies under the lower size limit and the table
// stays empty. Saving still works: preset 1 is stored with size and rate 0, and format 0 is
// written as UNKNOWN.
TEST_F(Settings, AdapterWhoseOnlyModeTheLimitsExcludeSavesNoSizeAndTheShellFallsBack) {
  AdapterSetup a;
  a.desktop = {640, 480, 60, FMT_X8R8G8B8};
  a.modes = Modes({{640, 480, 60, FMT_X8R8G8B8}});
  Open(a);
  EXPECT_TRUE(Items(TForm1::ModeListBox).empty());
  EXPECT_TRUE(Items(TForm1::PixelDepthBox).empty());
  EXPECT_EQ(logic->BackBufferFormat(), 0);
  EXPECT_EQ(form->caption, "Vandrimor Options *");
  form->answers = {Answer::Yes};
  form->UserPress(TForm1::bOk);
  EXPECT_TRUE(form->closed);
  EXPECT_EQ(dir.Read("Options.txt"), OptionsText(1, 0, 0, "UNKNOWN", 0, 1, 0, 1, 8, 0));
  // Read back at the next start, the empty size still reaches the shell's windowed default.
  Options = TOptionsRec{};
  ASSERT_TRUE(LoadOptions());
  EXPECT_EQ(Options.Width, 0);
}

TEST_F(Settings, FormatChoiceTriesTheDepthsFormatsInOrder) {
  struct Case {
    TFormat modeFormat;
    std::vector<TFormat> passing;
    TFormat chosen;
  };
  // Each row's passing formats become the adapter's display formats. In the first row two 32-bit
  // formats pass and X8R8G8B8 wins because it is tried before A8R8G8B8.
  const Case cases[] = {
      {FMT_X8R8G8B8, {FMT_X8R8G8B8, FMT_A8R8G8B8}, FMT_X8R8G8B8},
      {FMT_X8R8G8B8, {FMT_A8R8G8B8}, FMT_A8R8G8B8},
      {FMT_X8R8G8B8, {FMT_X1R5G5B5}, FMT_X1R5G5B5},  // a 32-bit depth falls back to 16 bits
      {FMT_R5G6B5, {FMT_X8R8G8B8, FMT_X1R5G5B5}, FMT_X1R5G5B5},  // 16 bits never take a 32-bit format
      {FMT_R5G6B5, {FMT_A4R4G4B4}, FMT_A4R4G4B4},
      {FMT_X8R8G8B8, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatName(c.modeFormat) + " -> " + FormatName(c.chosen));
    Options = TOptionsRec{};
    AdapterSetup a;
    a.desktop = {1024, 768, 60, c.modeFormat};
    a.modes = Modes({{1024, 768, 60, c.modeFormat}});
    // FMT_D16 is a depth-buffer format and matches none of the candidates. An empty list would
    // make FakePlatform offer the mode's own format, and the last case would then find one.
    a.displayFormats = c.passing.empty() ? std::vector<TFormat>{FMT_D16} : c.passing;
    Open(a);
    EXPECT_EQ(logic->BackBufferFormat(), c.chosen);
    TOptionsRec o;
    logic->GetSettings(o);
    EXPECT_EQ(o.Format, c.chosen);
  }
}

TEST_F(Settings, FirstStartAsksBeforeSavingAndWritesTheFileOnce) {
  Open(Desktop1280());
  // The defaults differ from the empty record at once.
  EXPECT_EQ(form->caption, "Vandrimor Options *");
  // No to the question asked by Ok keeps the dialog open, unlike No to the close box, which closes
  // it.
  form->answers = {Answer::No};
  form->UserPress(TForm1::bOk);
  EXPECT_EQ(form->asked, std::vector<std::string>{"Save changes end exit?"});
  EXPECT_FALSE(form->closed);
  EXPECT_FALSE(dir.Exists("Options.txt"));

  form->answers = {Answer::Yes};
  form->UserPress(TForm1::bOk);
  EXPECT_TRUE(form->closed);
  EXPECT_EQ(form->caption, "Vandrimor Options");
  EXPECT_EQ(dir.Read("Options.txt"), OptionsText(1, 1280, 1024, "X8R8G8B8", 75, 1, 0, 1, 8, 0));
  EXPECT_EQ(Options.Width, 1280);

  // Saved values equal the record: Ok neither asks nor writes again.
  form->asked.clear();
  // Deleting the file makes a second write visible, since one with the same content could not be
  // told apart. Clearing closed lets the same form be pressed again.
  std::remove("Options.txt");
  form->closed = false;
  form->UserPress(TForm1::bOk);
  EXPECT_TRUE(form->asked.empty());
  EXPECT_TRUE(form->closed);
  EXPECT_FALSE(dir.Exists("Options.txt"));
}

TEST_F(Settings, CloseButtonAndCancelConfirm) {
  struct Case {
    const char* name;
    bool useCancelButton;
    std::deque<Answer> answers;
    bool closed;
    bool saved;
  };
  // No has two meanings: for the close box it discards the changes and closes, for the Cancel
  // button it refuses to leave. Options changes only in the case that saves, hence width 1280
  // there and 0 elsewhere.
  const Case cases[] = {
      {"close box, Cancel keeps the dialog", false, {Answer::Cancel}, false, false},
      {"close box, No closes without saving", false, {Answer::No}, true, false},
      {"close box, Yes saves and closes", false, {Answer::Yes}, true, true},
      {"Cancel button, No keeps the dialog", true, {Answer::No}, false, false},
      {"Cancel button, Yes closes without asking again", true, {Answer::Yes}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The close box's Yes case leaves a saved record and file behind; without this reset the
    // Cancel button cases would not begin as a first start.
    Options = TOptionsRec{};
    std::remove("Options.txt");
    Open(Desktop1280());
    form->answers = c.answers;
    if (c.useCancelButton) form->UserPress(TForm1::bCancel);
    else form->UserCloseBox();
    EXPECT_EQ(form->asked.size(), 1u);
    EXPECT_EQ(form->asked[0], c.useCancelButton ? "Exit without saving? (проверить корректность фразы!)"
                                                : "Save changes?");
    EXPECT_EQ(form->closed, c.closed);
    EXPECT_EQ(dir.Exists("Options.txt"), c.saved);
    EXPECT_EQ(Options.Width, c.saved ? 1280 : 0);
  }
}

TEST_F(Settings, CustomResolutionTakesTheDeepestDepthAndTheFirstRate) {
  AdapterSetup a;
  a.desktop = {1280, 1024, 60, FMT_X8R8G8B8};
  // 1024x768 meets its 32-bit modes first, 800x600 its 16-bit ones.
  a.modes = Modes({{1024, 768, 75, FMT_X8R8G8B8},
                   {1024, 768, 60, FMT_X8R8G8B8},
                   {1024, 768, 60, FMT_R5G6B5},
                   {800, 600, 85, FMT_R5G6B5},
                   {800, 600, 70, FMT_X8R8G8B8},
                   {800, 600, 60, FMT_X8R8G8B8}});
  Open(a);
  EXPECT_EQ(form->Selected(TForm1::ModeListBox), "");  // the desktop size is not offered
  form->UserCheckRadio(TForm1::rbCustom);
  for (int ctl : {TForm1::ModeListBox, TForm1::PixelDepthBox, TForm1::RefreshRateBox})
    EXPECT_TRUE(form->Get(ctl).enabled) << ctl;

  // The depths are listed as met, 16 bit first, yet the deeper 32 bit is selected. Its rate is the
  // first met, 70 Hz, not the 85 Hz that only the 16-bit depth offers.
  form->UserSelect(TForm1::ModeListBox, 1);  // 800x600
  EXPECT_EQ(Items(TForm1::PixelDepthBox), (std::vector<std::string>{"16 bit", "32 bit"}));
  EXPECT_EQ(form->Selected(TForm1::PixelDepthBox), "32 bit");
  EXPECT_EQ(Items(TForm1::RefreshRateBox), (std::vector<std::string>{"70 Hz", "60 Hz"}));
  EXPECT_EQ(form->Selected(TForm1::RefreshRateBox), "70 Hz");
  EXPECT_EQ(logic->BackBufferFormat(), FMT_X8R8G8B8);

  // Row 0 is 16 bit, so the rate list is refilled with that depth's one rate. Moving to 1024x768
  // afterwards does not carry 16 bit over, although that size has it: 32 bit and its first rate,
  // 75 Hz, are taken again.
  form->UserSelect(TForm1::PixelDepthBox, 0);
  EXPECT_EQ(Items(TForm1::RefreshRateBox), std::vector<std::string>{"85 Hz"});
  EXPECT_EQ(logic->BackBufferFormat(), FMT_R5G6B5);
  form->UserSelect(TForm1::ModeListBox, 0);  // 1024x768
  EXPECT_EQ(form->Selected(TForm1::PixelDepthBox), "32 bit");
  EXPECT_EQ(form->Selected(TForm1::RefreshRateBox), "75 Hz");

  form->answers = {Answer::Yes};
  form->UserPress(TForm1::bOk);
  EXPECT_EQ(dir.Read("Options.txt"), OptionsText(0, 1024, 768, "X8R8G8B8", 75, 1, 0, 1, 8, 0));
}

TEST_F(Settings, AsteriskFollowsTheListsAsTheyAreAfterTheChange) {
  AdapterSetup a = Desktop1280();
  a.modes.push_back({1024, 768, 60, FMT_R5G6B5});
  a.modes.push_back({800, 600, 60, FMT_R5G6B5});
  Open(a);
  form->UserCheckRadio(TForm1::rbCustom);
  form->UserSelect(TForm1::ModeListBox, 0);  // 800x600: 32 bit, 60 Hz
  // The close box's Yes makes 800x600 at 32 bit and 60 Hz the saved record for the comparisons
  // below.
  form->answers = {Answer::Yes};
  form->UserCloseBox();  // saves
  form->closed = false;
  EXPECT_EQ(form->caption, "Vandrimor Options");
  form->UserSelect(TForm1::ModeListBox, 1);  // 1024x768
  EXPECT_EQ(form->caption, "Vandrimor Options *");
  form->UserSelect(TForm1::PixelDepthBox, 1);  // 16 bit
  EXPECT_EQ(form->caption, "Vandrimor Options *");
  // Back to the saved resolution: its depth and rate lists are refilled before the comparison.
  form->UserSelect(TForm1::ModeListBox, 0);
  // The refill replaced 16 bit by 32 bit and 60 Hz, which equal the saved values. A comparison
  // made before it would still see 16 bit and leave the asterisk.
  EXPECT_EQ(form->caption, "Vandrimor Options");
}

TEST_F(Settings, AdvancedListsAreDisabledUntilTickedAndAlwaysSaved) {
  Open(Desktop1280());
  for (int ctl : {TForm1::Label1, TForm1::SpiralType, TForm1::Label2, TForm1::SpiralCount, TForm1::Label3,
                  TForm1::BlendMode})
    EXPECT_FALSE(form->Get(ctl).enabled) << ctl;
  EXPECT_EQ(Items(TForm1::SpiralType), (std::vector<std::string>{"First", "Second", "Third"}));
  EXPECT_EQ(Items(TForm1::BlendMode), (std::vector<std::string>{"Bright", "Colored", "Combined"}));
  EXPECT_EQ(form->Selected(TForm1::SpiralCount), "8");
  form->UserToggle(TForm1::cbAdvancedOptions);
  for (int ctl : {TForm1::Label1, TForm1::SpiralType, TForm1::Label2, TForm1::SpiralCount, TForm1::Label3,
                  TForm1::BlendMode})
    EXPECT_TRUE(form->Get(ctl).enabled) << ctl;
  // The type and blend lists save the row itself, 2 and 1, whereas row 2 of the count list is
  // saved as 3.
  form->UserSelect(TForm1::SpiralType, 2);
  form->UserSelect(TForm1::SpiralCount, 2);
  form->UserSelect(TForm1::BlendMode, 1);
  // Unticking disables the lists but keeps their choices, so the file gets AdvancedOpt 0 together
  // with the new values.
  form->UserToggle(TForm1::cbAdvancedOptions);
  EXPECT_FALSE(form->Get(TForm1::SpiralCount).enabled);
  form->answers = {Answer::Yes};
  form->UserPress(TForm1::bOk);
  EXPECT_EQ(dir.Read("Options.txt"), OptionsText(1, 1280, 1024, "X8R8G8B8", 75, 1, 0, 2, 3, 1));
}

TEST_F(Settings, ExistingFileSelectsTheNearestModeNotAboveAndMatchesTheRecord) {
  AdapterSetup a;
  a.desktop = {1280, 1024, 60, FMT_X8R8G8B8};
  // Listed from large to small; the first depth's rates are not the stored depth's.
  a.modes = Modes({{1280, 1024, 60, FMT_X8R8G8B8},
                   {1024, 768, 85, FMT_X8R8G8B8},
                   {1024, 768, 60, FMT_R5G6B5},
                   {1024, 768, 70, FMT_R5G6B5},
                   {800, 600, 60, FMT_R5G6B5}});
  a.sound = false;
  // The adapter has no 1100x800 mode. 1280x1024 is above it, so 1024x768 is taken, and of the
  // 16-bit rates 60 and 70 the nearest not above 72 is 70. GetSettings then reports these matched
  // values, not the stored ones.
  std::string stored = OptionsText(0, 1100, 800, "R5G6B5", 72, 0, 1, 2, 4, 2);
  dir.Write("Options.txt", stored);
  Open(a);
  EXPECT_TRUE(form->Checked(TForm1::rbCustom));
  EXPECT_EQ(form->Selected(TForm1::ModeListBox), "1024x768");
  EXPECT_EQ(form->Selected(TForm1::PixelDepthBox), "16 bit");
  EXPECT_EQ(Items(TForm1::RefreshRateBox), (std::vector<std::string>{"60 Hz", "70 Hz"}));
  EXPECT_EQ(form->Selected(TForm1::RefreshRateBox), "70 Hz");
  EXPECT_EQ(form->Selected(TForm1::SpiralCount), "4");
  EXPECT_TRUE(form->Get(TForm1::SpiralType).enabled);
  TOptionsRec o;
  logic->GetSettings(o);
  EXPECT_EQ(o.Width, 1024);
  EXPECT_EQ(o.Format, FMT_R5G6B5);
  EXPECT_EQ(o.RefreshRate, 70);
  EXPECT_EQ(o.SoundEnabled, 0);
}

TEST_F(Settings, WithoutTheGraphicsRuntimeTheDialogSaysSoAndCloses) {
  AdapterSetup a;
  a.noD3D = true;
  Open(a);
  // Both boxes appear during Open, before any user action, and the form closes without touching
  // Options or writing a file.
  EXPECT_EQ(form->asked, (std::vector<std::string>{
                             "Direct3D8 interface creation failed\nPlease, install DirectX 8.1 or higher",
                             "The application will now exit"}));
  EXPECT_TRUE(form->closed);
  EXPECT_EQ(Options.Width, 0);
  EXPECT_FALSE(dir.Exists("Options.txt"));
  form->asked.clear();
  logic->Help();
  EXPECT_EQ(form->asked.back(), "11111111");
}

TEST_F(Settings, OptionsFileThatCannotBeWrittenClosesTheFormWithTheError) {
  // A directory in the file's place makes opening it for writing fail whatever the user's rights,
  // root included.
  std::filesystem::create_directory(dir.Path() + "/Options.txt");
  Open(Desktop1280());
  form->answers = {Answer::Yes};
  form->UserPress(TForm1::bOk);
  EXPECT_TRUE(form->closed);
  // The failure does not escape from the button press: the logic keeps it as an exception pointer
  // that can be rethrown after the form has closed.
  ASSERT_TRUE(logic->SaveError());
  EXPECT_THROW(std::rethrow_exception(logic->SaveError()), std::runtime_error);
  EXPECT_EQ(form->asked, std::vector<std::string>{"Save changes end exit?"});  // nothing asked after the failure
}
