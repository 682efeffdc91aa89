/*
 * Runs the options reader and writer, the format table, path lookup and the error log against real
 * files in a temporary data folder. LoadOptions and SaveOptions work on the global Options record,
 * so the tests that use them hold an Override on it, and several reset it before a load so that no
 * older value can pass for one just read. Problems are reported in Error.log, which grows by
 * appending, so a test that compares its full text must start from a known state.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/uErrorLog.h"
#include "core/uFormats.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "platform/win/Sys.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using testsupport::TempDataDir;

TEST(Options, MissingFileLeavesRecord) {
  TempDataDir d;
  testsupport::Override keep(Options, TOptionsRec{});
  // 5 is not the 1024 that a load gives when Width is absent, so finding it again shows that a
  // failed load assigns nothing.
  Options.Width = 5;
  EXPECT_FALSE(LoadOptions());
  EXPECT_EQ(Options.Width, 5);
}

// Each case is a whole file and the values it must give. Keys are matched with their letter case
// and end at a blank, so "width 7" and "Width" followed by a tab set nothing, and Width stays
// 1024. AdvancedOpt takes true but not TRUE. A repeated key takes its last value, here 2. Flags do
// not share one rule: Windowed 2 gives 0 while SoundEnabled 3 gives 1.
TEST(Options, LoadRules) {
  TempDataDir d;
  testsupport::Override keep(Options);
  struct Case {
    const char* file;
    std::function<void(const TOptionsRec&)> check;
  } cases[] = {
      {"Width 800\r\n",
       [](const TOptionsRec& o) {
         EXPECT_EQ(o.Windowed, 1);
         EXPECT_EQ(o.Width, 800);
         EXPECT_EQ(o.Height, 768);
         EXPECT_EQ(o.SoundEnabled, 0);
         EXPECT_EQ(o.CONST_BonusLifeScore, 0);
       }},
      {"Windowed 2\n", [](const TOptionsRec& o) { EXPECT_EQ(o.Windowed, 0); }},
      {"Windowed 1a\n", [](const TOptionsRec& o) { EXPECT_EQ(o.Windowed, 1); }},
      {"  ;Width 5\nwidth 7\nWidth\t9\n", [](const TOptionsRec& o) { EXPECT_EQ(o.Width, 1024); }},
      {"AdvancedOpt TRUE\n", [](const TOptionsRec& o) { EXPECT_EQ(o.AdvancedOpt, 0); }},
      {"AdvancedOpt true\nWidth 1\nWidth 2\n",
       [](const TOptionsRec& o) {
         EXPECT_EQ(o.AdvancedOpt, 1);
         EXPECT_EQ(o.Width, 2);
       }},
      {"Format   R5G6B5  \nCONST_AngleCoeff 0.25\nSoundEnabled 3\n",
       [](const TOptionsRec& o) {
         EXPECT_EQ(o.Format, FMT_R5G6B5);
         EXPECT_FLOAT_EQ(o.CONST_AngleCoeff, 0.25f);
         EXPECT_EQ(o.SoundEnabled, 1);
       }},
  };
  for (const auto& c : cases) {
    Options = TOptionsRec{};
    d.Write("Options.txt", c.file);
    ASSERT_TRUE(LoadOptions());
    SCOPED_TRACE(c.file);
    c.check(Options);
  }
}

// A file that yields at most one key (empty, or its lines run together by CR-only ends) says so.
TEST(Options, AFileYieldingOneKeyIsNamedInTheLog) {
  TempDataDir d;
  testsupport::Override keep(Options);
  // Only recognised keys count towards the log line. A lone CR does not end a line, so the second
  // file is one long line and gives 1 key; in the third, the comment and NoSuchKey add nothing, so
  // Width alone makes 1. Two keys are enough for silence.
  struct Case {
    const char* file;
    const char* logged;  // nullptr: no line
  } cases[] = {{"", "0 keys"},
               {"Windowed 1\rWidth 800\rHeight 600\r", "1 key"},
               {"; comment\nNoSuchKey 3\nWidth 640\n", "1 key"},
               {"Width 640\nHeight 480\n", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The log is appended to, so a line from the previous case would spoil the exact comparison.
    std::filesystem::remove(d.Path() + "/Error.log");
    d.Write("Options.txt", c.file);
    ASSERT_TRUE(LoadOptions());
    const std::string log = d.Exists("Error.log") ? d.Read("Error.log") : "";
    if (c.logged)
      EXPECT_EQ(log, "uOptions.LoadOptions: " + std::string(c.logged) + " read from \"" + OptionsFile +
                         "\"; the rest are defaults\r\n");
    else
      EXPECT_EQ(log, "");
  }
}

// Every text file goes through the one line reader: a byte-order mark is named, and read as before.
TEST(Options, AByteOrderMarkBeforeTheFirstKeyIsOneLineNamingTheFile) {
  TempDataDir d;
  testsupport::Override keep(Options);
  Options.Width = 1;
  // The mark spoils the Width key, which leaves Height and Windowed. Both are needed: with only
  // one key read, the one-key line would join the log and the exact comparison below would fail.
  d.Write("Options.txt", "\xEF\xBB\xBFWidth 640\r\nHeight 480\r\nWindowed 1\r\n");
  ASSERT_TRUE(LoadOptions());
  EXPECT_EQ(Options.Height, 480);
  EXPECT_NE(Options.Width, 640) << "the mark is part of the first key, as before";
  EXPECT_EQ(d.Read("Error.log"),
            "uPaths.ReadTextLines: a UTF-8 byte-order mark stands before the first key \"" + OptionsFile + "\"\r\n");
  std::vector<std::string> lines;
  d.Write("Plain.txt", "Width 640\r\n\xEF\xBB\xBF\r\n");  // a mark later in the file is text
  ASSERT_TRUE(ReadTextLines("Plain.txt", lines));
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(d.Read("Error.log").find("Plain.txt"), std::string::npos);
}

// At start the banner copies the file as it stands; the mark is named once, by the options reader.
TEST(Options, AtStartAByteOrderMarkIsNamedOnceAfterTheBanner) {
  TempDataDir d;
  testsupport::Override keep(Options);
  d.Write("Options.txt", "\xEF\xBB\xBFWindowed 1\r\nWidth 640\r\nHeight 480\r\n");
  // The order matters for the expected text: the banner with the raw copy is written here, and the
  // line about the mark comes from the load.
  LogStartup();
  ASSERT_TRUE(LoadOptions());
  const std::string stars(64, '*');
  std::string banner;
  for (int i = 0; i < 5; ++i) banner += stars + "\r\n";
  EXPECT_EQ(d.Read("Error.log"),
            banner + "****-----------------------Options.txt----------------------****\r\n"
                     "\xEF\xBB\xBFWindowed 1\r\nWidth 640\r\nHeight 480\r\n"
                     "****--------------------------------------------------------****\r\n\r\n"
                     "uPaths.ReadTextLines: a UTF-8 byte-order mark stands before the first key \"" +
                OptionsFile + "\"\r\n");
}

TEST(Options, SaveIsByteExactAndRoundTrips) {
  TempDataDir d;
  testsupport::Override keep(Options, TOptionsRec{});
  Options.Preset = -3;
  Options.Windowed = 1;
  Options.Width = 1024;
  Options.Height = 768;
  Options.Format = FMT_X8R8G8B8;
  Options.RefreshRate = 75;
  Options.WindowBorder = 1;
  Options.VSync = 0;
  Options.SoundEnabled = 1;
  Options.WaitGPU = 1;
  Options.AdvancedOpt = 1;
  Options.SpiralType = -2;
  Options.SpiralCount = 12;
  Options.BlendMode = 2;
  // Set only to show that it is lost on the round trip: 99 before the save, 0 after the load.
  Options.CONST_BlickX = 99;
  SaveOptions();
  // Every key padded to 20 characters, a blank, the value; no CONST_ line.
  EXPECT_EQ(d.Read("Options.txt"),
            "Preset               -3\r\n"
            "Windowed             1\r\n"
            "Width                1024\r\n"
            "Height               768\r\n"
            "Format               X8R8G8B8\r\n"
            "RefreshRate          75\r\n"
            "WindowBorder         1\r\n"
            "VSync                0\r\n"
            "SoundEnabled         1\r\n"
            "WaitGPU              1\r\n"
            "AdvancedOpt          1\r\n"
            "SpiralType           -2\r\n"
            "SpiralCount          12\r\n"
            "BlendMode            2\r\n");
  TOptionsRec saved = Options;
  Options = TOptionsRec{};
  ASSERT_TRUE(LoadOptions());
  EXPECT_EQ(Options.Preset, saved.Preset);
  EXPECT_EQ(Options.Windowed, 1);
  EXPECT_EQ(Options.Width, 1024);
  EXPECT_EQ(Options.Height, 768);
  EXPECT_EQ(Options.Format, saved.Format);
  EXPECT_EQ(Options.RefreshRate, 75);
  EXPECT_EQ(Options.WindowBorder, 1);
  EXPECT_EQ(Options.VSync, 0);
  EXPECT_EQ(Options.SoundEnabled, 1);
  EXPECT_EQ(Options.WaitGPU, 1);
  EXPECT_EQ(Options.AdvancedOpt, 1);
  EXPECT_EQ(Options.SpiralType, -2);
  EXPECT_EQ(Options.SpiralCount, 12);
  EXPECT_EQ(Options.BlendMode, 2);
  EXPECT_EQ(Options.CONST_BlickX, 0);
}

// What is loaded saves back as the same lines: the sample data set's file loses only its CONST_
// lines, which are never written, and a file the dialog wrote comes back byte for byte.
TEST(Options, ALoadedFileSavesBackAsTheSameLines) {
  TempDataDir d;
  testsupport::Override keep(Options, TOptionsRec{});
  const std::string written =
      "Preset               0\r\n"
      "Windowed             1\r\n"
      "Width                800\r\n"
      "Height               600\r\n"
      "Format               X8R8G8B8\r\n"
      "RefreshRate          0\r\n"
      "WindowBorder         1\r\n"
      "VSync                0\r\n"
      "SoundEnabled         1\r\n"
      "WaitGPU              1\r\n"
      "AdvancedOpt          0\r\n"
      "SpiralType           0\r\n"
      "SpiralCount          0\r\n"
      "BlendMode            0\r\n";
  const std::string dialog =
      "Preset               3\r\n"
      "Windowed             0\r\n"
      "Width                1280\r\n"
      "Height               1024\r\n"
      "Format               R5G6B5\r\n"
      "RefreshRate          85\r\n"
      "WindowBorder         0\r\n"
      "VSync                1\r\n"
      "SoundEnabled         0\r\n"
      "WaitGPU              0\r\n"
      "AdvancedOpt          1\r\n"
      "SpiralType           -1\r\n"
      "SpiralCount          7\r\n"
      "BlendMode            2\r\n";
  // CONST_BonusMoneyScores has 22 characters, more than the 20 that keys are padded to, so its
  // value starts two columns further right; the reader must go by the blank, not by the column.
  const std::string constants =
      "CONST_BonusLifeScore 50000\r\n"
      "CONST_BonusMoneyScores 1000\r\n"
      "CONST_BlickX         400\r\n"
      "CONST_BlickY         300\r\n"
      "CONST_AngleCoeff     0.5\r\n"
      "CONST_MenuRandSeed   1234\r\n";
  struct Case {
    std::string file, saved;
  } cases[] = {{written + constants, written}, {dialog, dialog}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Options = TOptionsRec{};
    d.Write("Options.txt", c.file);
    ASSERT_TRUE(LoadOptions());
    SaveOptions();
    EXPECT_EQ(d.Read("Options.txt"), c.saved);
  }
  // Each constant is read into its own field, though none is written.
  d.Write("Options.txt", written + constants);
  ASSERT_TRUE(LoadOptions());
  EXPECT_EQ(Options.CONST_BonusLifeScore, 50000);
  EXPECT_EQ(Options.CONST_BonusMoneyScores, 1000);
  EXPECT_EQ(Options.CONST_BlickX, 400);
  EXPECT_EQ(Options.CONST_BlickY, 300);
  EXPECT_FLOAT_EQ(Options.CONST_AngleCoeff, 0.5f);
  EXPECT_EQ(Options.CONST_MenuRandSeed, 1234);
}

TEST(Formats, NamesAndDepths) {
  for (int i = 4; i < kFormatTableSize; ++i) {
    TFormat f = FormatTable[i];
    EXPECT_EQ(FormatFromName(FormatName(f)), f) << i;
    EXPECT_NE(FormatBits(f), -99);
  }
  EXPECT_EQ(FormatName(0), "UNKNOWN");
  EXPECT_EQ(FormatFromName("UNKNOWN"), 0);
  // Names are matched with their letter case, unlike paths. A misspelt name gives 0, the same as
  // UNKNOWN, so a caller cannot tell the two apart.
  EXPECT_EQ(FormatFromName("x8r8g8b8"), 0);
  EXPECT_EQ(FormatBits(FMT_R8G8B8), 24);
  EXPECT_EQ(FormatBits(FMT_DXT1), 32);
  EXPECT_EQ(FormatBits(FMT_A4L4), 8);
  EXPECT_EQ(FormatBits(12345), -99);
  // The bytes come out as the bits divided by 8 with the fraction dropped: 16 / 8 is 2, and the
  // -99 for an unknown format becomes -12.
  EXPECT_EQ(FormatBytes(12345), -12);
  EXPECT_EQ(FormatBytes(FMT_R5G6B5), 2);
}

// Each part of a path is matched without regard to letter case, and leading or doubled backslashes
// are skipped. The result carries the names as they stand on disk, joined by forward slashes.
// Relative paths and full ones that start at the data folder lead to the same file.
TEST(Paths, ResolverMatchesCaseAndSeparators) {
  TempDataDir d;
  d.Write("Textures/Menu/Back.TGA", "x");
  EXPECT_EQ(ResolvePath("textures\\MENU\\back.tga"), d.Path() + "/Textures/Menu/Back.TGA");
  EXPECT_EQ(ResolvePath("\\Textures\\\\Menu\\Back.TGA"), d.Path() + "/Textures/Menu/Back.TGA");
  EXPECT_EQ(ResolvePath(TexturesDir + "\\menu\\BACK.tga"), d.Path() + "/Textures/Menu/Back.TGA");
  EXPECT_TRUE(FileExists(Dir + "\\TEXTURES\\menu\\back.tga"));
  EXPECT_FALSE(FileExists("Textures\\Nope.tga"));
}

TEST(ErrorLog, RotationBannerAndResults) {
  TempDataDir d;
  std::vector<std::string> boxes;
  // The hook takes the place of the real box. It refers to the local boxes, so it has to be
  // removed before this test returns.
  plat::SetMessageBoxHook([&](const std::string&, const std::string& t, plat::BoxIcon) {
    boxes.push_back(t);
    return plat::BoxAnswer::Ok;
  });
  // Nothing listens at this path, so a message cannot reach a viewer and falls back to the box.
  setenv("SELV_VIEWER_SOCKET", (d.Path() + "/none.sock").c_str(), 1);

  // Exactly at the limit the old text stays. The banner adds 330 bytes: five lines of 64 stars
  // plus CR LF. No options file exists yet, so no copy of it follows.
  d.Write("Error.log", std::string(kLogRotateSize, 'a'));
  LogStartup();
  EXPECT_EQ(d.Read("Error.log").size(), size_t(kLogRotateSize) + 5 * 66);  // kept, banner appended

  // One byte past the limit the old text is dropped and the log starts over with the banner.
  // Height below ends in a bare LF, which the copy in the log turns into CR LF.
  d.Write("Error.log", std::string(kLogRotateSize + 1, 'a'));
  d.Write("Options.txt", "Width 800\r\nHeight 600\n");
  LogStartup();
  std::string star(64, '*');
  std::string expect;
  for (int i = 0; i < 5; ++i) expect += star + "\r\n";
  expect += "****-----------------------Options.txt----------------------****\r\nWidth 800\r\nHeight 600\r\n";
  expect += "****--------------------------------------------------------****\r\n\r\n";
  EXPECT_EQ(d.Read("Error.log"), expect);

  d.Write("Error.log", "");
  // Of these four codes only the negative ones are reported. 0 and 5 pass silently; the other two
  // have the top bit set, so they turn negative as int32_t, and the one without a text of its own
  // gets the general line.
  CheckResult(0);
  CheckResult(5);
  CheckResult(static_cast<int32_t>(0x82000001u));
  CheckResult(static_cast<int32_t>(0x88760868u));
  EXPECT_EQ(d.Read("Error.log"),
            "Unrecognized Error\r\nThe device is lost and cannot be restored at the current time, so rendering is not "
            "possible.\r\n");
  // No viewer: each message ends in the "Program not found" box.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Program not found: \"ReceiveMessage.exe\"");
  plat::SetMessageBoxHook(nullptr);
  testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
}

TEST(ErrorLog, AnUnwritableLogGoesToStandardErrorAndNothingThrows) {
  TempDataDir d;
  d.Write("Error.log/keep", "");  // a folder where the log file should be
  testing::internal::CaptureStderr();
  LogLine("uTest.Step: first");
  LogStartup();
  std::string err = testing::internal::GetCapturedStderr();
  // Standard error gets the line with a bare LF, not the CR LF of the log file; the 18 characters
  // are the whole line including that LF.
  EXPECT_EQ(err.substr(0, 18), "uTest.Step: first\n");
  EXPECT_NE(err.find(std::string(64, '*') + "\n"), std::string::npos);
}
