#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/uOptions.h"
#include "core/uRandom.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "game/uGameDat.h"
#include "game/uW_MenuGame.h"
#include "platform/win/Window.h"
#include "render/uTGA.h"
#include "render/uTexLabels.h"
#include "ui/uFonts.h"
#include "render/uVisualRects.h"
#include "render/uVisualTiles.h"
#include "screens/uAllMenu.h"
#include "screens/uMenuBack.h"
#include "screens/uW_Logo.h"
#include "screens/uW_ResCreator.h"
#include "tests/screens/MenuFixture.h"
#include "tests/support/TestWorld.h"
#include "ui/uCheckBox.h"
#include "ui/uTextInput.h"
#include "ui/uTrackBar.h"
#include "ui/uW_Dialog.h"

using namespace selv;
using menutest::MenuRun;
namespace fs = std::filesystem;

namespace {

std::string Tex(const std::string& rel) { return menutest::SharedData() + "/Textures/" + rel; }

// Runs the builder's work state to its end; the number of ticks that built something.
int BuildAll(TW_ResCreator& b) {
  int n = 0;
  while (b.WorkStep()) ++n;
  return n;
}

int BarWidthPx(const TW_ResCreator& b) {
  const TColorTexVertex* v = const_cast<TW_ResCreator&>(b).Bar->V();
  return UnitsToPixels(v[1].X - v[0].X);
}

}  // namespace

TEST(ResCreator, BuildsEachMissingFileOneStepATickAndWaitsWithTheBarFull) {
  MenuRun run(false);
  run.NoSystemPointer();
  auto* b = run.Find<TW_ResCreator>();
  ASSERT_NE(b, nullptr);
  BuildAll(*b);
  // Everything present: the first tick goes to the wait state, the bar stands full.
  {
    auto* fresh = Make<TW_ResCreator>(*run.Root);
    run.Frames(1);
    EXPECT_EQ(fresh->State, 2);
    EXPECT_EQ(BarWidthPx(*fresh), 416);
    fresh->Dead = true;
    run.Frames(1);
  }
  // Three listed textures, then both glare sheets for one missing, a body, then one piece folder.
  for (const char* f : {"Logo/Logo.tga", "MenuBack/Tiger.tga", "MenuBack/Back.tga", "Glares2.tga"}) fs::remove(Tex(f));
  fs::remove(Tex("Arts/Greece/Body.tga"));
  fs::remove_all(Tex("Arts/Babylon/003"));
  const auto glares1 = fs::last_write_time(Tex("Glares1.tga"));
  b->SetProgress(0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(b->WorkStep());
  EXPECT_FLOAT_EQ(b->BarProgress, 0.012f);
  EXPECT_EQ(BarWidthPx(*b), 5);  // 0.012 x 416 = 4.992
  for (const char* f : {"Logo/Logo.tga", "MenuBack/Tiger.tga", "MenuBack/Back.tga"}) EXPECT_TRUE(fs::exists(Tex(f))) << f;
  ASSERT_TRUE(b->WorkStep());
  EXPECT_FLOAT_EQ(b->BarProgress, 0.45f);
  EXPECT_TRUE(fs::exists(Tex("Glares2.tga")));
  EXPECT_NE(fs::last_write_time(Tex("Glares1.tga")), glares1) << "both sheets are made again";
  ASSERT_TRUE(b->WorkStep());
  EXPECT_FLOAT_EQ(b->BarProgress, 0.5f);
  EXPECT_TRUE(fs::exists(Tex("Arts/Greece/Body.tga")));
  ASSERT_TRUE(b->WorkStep());
  EXPECT_FLOAT_EQ(b->BarProgress, 0.5013f);
  EXPECT_TRUE(fs::exists(Tex("Arts/Babylon/003/Slice.tga")));
  EXPECT_FALSE(b->WorkStep());
  EXPECT_EQ(run.Log().find("TW_ResCreator"), std::string::npos) << run.Log();
}

TEST(ResCreator, PiecesAndGlaresFollowTheMasksAndTheChipShapes) {
  MenuRun run;
  auto* b = run.Find<TW_ResCreator>();
  BuildAll(*b);
  // Coords.txt holds the piece's bounding box in the mask; Slice.tga is that size.
  std::ifstream colors(Tex("Arts/Greece/!Colors.txt"));
  const std::string list((std::istreambuf_iterator<char>(colors)), std::istreambuf_iterator<char>());
  TMaskColors mc;
  ParseMaskColors(list, mc, "Greece");
  ASSERT_GE(mc.Count, 2);
  TTgaImage mask, slice, sheet, chips;
  LoadTga(Tex("Arts/Greece/Mask.tga"), mask, 1);
  TEdgeRect r;
  ColorBounds(mask, mc.Color[2], r);
  std::ifstream coords(Tex("Arts/Greece/002/Coords.txt"));
  std::string text((std::istreambuf_iterator<char>(coords)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, std::to_string(r.Left) + " " + std::to_string(r.Top) + " " + std::to_string(r.Right) + " " +
                      std::to_string(r.Bottom) + "\r\n");
  LoadTga(Tex("Arts/Greece/002/Slice.tga"), slice, 1);
  EXPECT_EQ(slice.Width, r.Right - r.Left + 1);
  EXPECT_EQ(slice.Height, r.Bottom - r.Top + 1);
  // Glare sheet 2: white where a chip of the second row is, with the glint frame's alpha of its row.
  LoadTga(Tex("Glares2.tga"), sheet, 1);
  LoadTga(Tex("Chips.tga"), chips, 1);
  TTgaImage glint;
  LoadTga(Tex("GlaresMask.tga"), glint, 1);
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 240; x += 5) {
      uint32_t chip = chips.At(x, 40 + y % 40), got = sheet.At(x, y);
      if ((chip >> 24) == 0) {
        EXPECT_EQ(got, 0u) << x << "," << y;
      } else {
        EXPECT_EQ(got & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
        EXPECT_EQ(got >> 24, glint.At(x % 40, y) >> 24) << x << "," << y;
      }
    }
}

TEST(ResCreator, DamagedListedPicturesAndMissingMasksAreLoggedAndTheBuilderReachesItsWait) {
  MenuRun run;
  auto* b = run.Find<TW_ResCreator>();
  BuildAll(*b);
  // A damaged JPEG for a listed texture, a colour list entry whose colour is in no mask pixel, a
  // country without its mask.
  fs::remove(Tex("MenuBack/Wheel.tga"));
  const std::string jpg = Tex("MenuBack/Wheel.jpg");
  const std::string keepJpg = jpg + ".keep";
  fs::rename(jpg, keepJpg);
  { std::ofstream(jpg, std::ios::binary) << "\xFF\xD8\xFF\xE0 not a picture"; }
  fs::remove_all(Tex("Arts/Carthage/001"));
  fs::rename(Tex("Arts/Carthage/Mask.tga"), Tex("Arts/Carthage/Mask.keep"));
  const std::string list = Tex("Arts/Greece/!Colors.txt");
  fs::copy_file(list, list + ".keep");
  { std::ofstream(list, std::ios::app) << "\r\n64 123457\r\n"; }
  for (int i = 0; i < 6 && b->WorkStep(); ++i) {
  }
  EXPECT_FALSE(b->WorkStep()) << "the builder does not retry what it could not make";
  run.Frames(1);
  EXPECT_EQ(b->State, 2);
  const std::string log = run.Log();
  EXPECT_NE(log.find("Wheel"), std::string::npos) << log;
  EXPECT_NE(log.find("Carthage"), std::string::npos) << log;
  EXPECT_NE(log.find("no colour for piece") == std::string::npos && log.find("has no pixel") == std::string::npos, true)
      << log;
  fs::rename(keepJpg, jpg);
  fs::rename(Tex("Arts/Carthage/Mask.keep"), Tex("Arts/Carthage/Mask.tga"));
  fs::rename(list + ".keep", list);
  BuildAll(*Make<TW_ResCreator>(*run.Root));
}

TEST(ResCreator, PressOnTheBarFadesToWhiteAndAsksForTheLogoWithoutACapture) {
  MenuRun run;
  auto* b = run.Find<TW_ResCreator>();
  BuildAll(*b);
  run.Frames(2);
  ASSERT_EQ(b->State, 2);
  run.Key(plat::VK_ESCAPE, 1);  // keys never leave the screen
  EXPECT_EQ(b->State, 2);
  // Held outside the bar: nothing; moved onto the bar with the button held: the fade.
  run.Move(100, 100);
  run.Mouse.SetButton(plat::WM_LBUTTONDOWN);
  run.Frames(3);
  EXPECT_EQ(b->State, 2);
  run.Move(609, 537);  // the bar's last pixel
  run.Frames(1);
  EXPECT_EQ(b->State, 3);
  int ticks = 0;
  while (run.Root->PendingScreen == 0 && ticks < 60) run.Frames(1), ++ticks;
  EXPECT_NEAR(ticks, 45, 2);
  EXPECT_EQ(run.Root->PendingScreen, scLogo);
  EXPECT_FALSE(fs::exists(Tex("!!!.tga")));
  run.Frames(1);
  EXPECT_NE(run.Find<TW_Logo>(), nullptr);
  EXPECT_EQ(run.Find<TW_ResCreator>(), nullptr);
  EXPECT_TRUE(run.Root->ScreenClosesAtOnce());
}

TEST(Logo, LastsItsTicksWhateverTheInputAndLeadsToTheMainMenu) {
  MenuRun run;
  testsupport::Override x(Options.CONST_BlickX, int32_t(-90000));  // outside the pixel tables
  testsupport::Override a(Options.CONST_AngleCoeff, 0.0f);
  ResCreatorWindow->Dead = true;
  auto* logo = Make<TW_Logo>(*run.Root);
  int ticks = 0;
  while (run.Find<TW_Logo>() && ticks < 400) {
    if (ticks == 150) {
      run.Key(plat::VK_ESCAPE, 0);
      run.Key(plat::VK_RETURN, 0);
      run.Click(400, 300, 0);
      ticks += 1;
    }
    if (ticks == 200) {
      EXPECT_TRUE(logo->Glint->Visible);
      EXPECT_EQ(logo->Glint->Angle, 0.0f);
    }
    run.Frames(1);
    ++ticks;
  }
  EXPECT_NEAR(ticks, 345, 3);  // 120 + 180 + 45, give or take the states' float steps
  EXPECT_EQ(run.Root->PendingScreen, scMainMenu);
}

TEST(Logo, TimelineOfTheCoverAndTheGlint) {
  MenuRun run;
  testsupport::Override x(Options.CONST_BlickX, int32_t(520));
  testsupport::Override y(Options.CONST_BlickY, int32_t(210));
  testsupport::Override a(Options.CONST_AngleCoeff, 3.0f);
  ResCreatorWindow->Dead = true;
  auto* logo = Make<TW_Logo>(*run.Root);
  // Ticks into each state: fade in (120), glint (180), fade out (45). -1: not looked at.
  const struct {
    int state, ticks;
    bool coverShown;
    int coverAlpha;
    bool glintShown;
    int glintAlpha;
    float angle;
  } rows[] = {
      {1, 0, true, 255, false, -1, 0},   {1, 30, true, 191, false, -1, 0},   {1, 90, true, 64, false, -1, 0},
      {2, 0, false, -1, true, 0, 0},     {2, 30, false, -1, true, 85, 2.5f}, {2, 120, false, -1, true, 170, 1.0f},
      {3, 0, true, -1, false, -1, 0},    {3, 20, true, 113, false, -1, 0},
  };
  int state = 1, ticks = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "state " << r.state << " tick " << r.ticks);
    if (r.state != state) {
      for (int n = 0; n < 400 && logo->State != r.state; ++n) run.Frames(1);
      ASSERT_EQ(logo->State, r.state);
      state = r.state;
      ticks = 0;
    }
    run.Frames(r.ticks - ticks);
    ticks = r.ticks;
    ASSERT_EQ(run.Find<TW_Logo>(), logo);
    EXPECT_EQ(logo->Cover->Visible, r.coverShown);
    if (r.coverAlpha >= 0) {
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(int(logo->Cover->V()[k].Color >> 24), r.coverAlpha, 1) << k;
    }
    EXPECT_EQ(logo->Glint->Visible, r.glintShown);
    if (r.glintAlpha < 0) continue;
    EXPECT_NEAR(int(logo->Glint->Color >> 24), r.glintAlpha, 1);
    if (r.ticks > 0) {
      EXPECT_NEAR(logo->Glint->Angle, r.angle, 0.02f);
    }
    // Drawn turned about its centre at the options' pixel.
    TMatrix m;
    logo->Glint->GetWorldMatrix(m);
    EXPECT_FLOAT_EQ(m.m[3][0], PixelXAny(520));
    EXPECT_FLOAT_EQ(m.m[3][1], PixelYAny(210));
  }
}

TEST(MenuBack, SameSeedDrawsTheSameSceneAndLogosSlideAwayOnce) {
  auto runScene = [](int32_t seed) {
    MenuRun run;
    BuildAll(*run.Find<TW_ResCreator>());  // no missing picture: nothing is logged (a log line draws a number)
    testsupport::Override s(Options.CONST_MenuRandSeed, seed);
    auto* back = Make<TMenuBack>(*run.Root);
    SetRandSeed(999);  // whatever was drawn before does not matter after a rebuild
    back->Dead = true;
    run.Frames(1);
    back = Make<TMenuBack>(*run.Root);
    run.Frames(1500);
    std::vector<float> state;
    for (TBasic* c = back->FirstChild; c; c = c->Next)
      if (auto* f = dynamic_cast<TFish*>(c)) state.insert(state.end(), {float(f->Kind), f->Phase, f->X});
    int logos = 0;
    for (TBasic* c = back->FirstChild; c; c = c->Next) logos += dynamic_cast<TLogotype*>(c) != nullptr;
    EXPECT_EQ(logos, 0) << "the logos are gone after 480 ticks";
    return state;
  };
  auto a = runScene(1234), b = runScene(1234), c = runScene(77);
  EXPECT_EQ(a.size(), 69u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(MenuBack, BothLogosAreMadeSlideUpIntoTheirCornersAndLeaveOnce) {
  MenuRun run;
  BuildAll(*run.Find<TW_ResCreator>());
  auto* back = Make<TMenuBack>(*run.Root);
  auto logos = [&] {
    std::vector<TLogotype*> v;
    for (TBasic* c = back->FirstChild; c; c = c->Next)
      if (auto* l = dynamic_cast<TLogotype*>(c)) v.push_back(l);
    return v;
  };
  // Made with the background, the left one first; both start below the screen's edge (row 670 is
  // the centre of a picture that reaches below row 600).
  std::vector<TLogotype*> made = logos();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->Side, 2);
  EXPECT_NE(made[1]->Side, 2);
  EXPECT_EQ(made[0]->Picture->FileName, LowerCase1251(TexturesDir + "\\MenuBack\\Logo1.tga"));
  EXPECT_EQ(made[1]->Picture->FileName, LowerCase1251(TexturesDir + "\\MenuBack\\Logo2.tga"));
  EXPECT_GT(made[0]->Picture->PictureWidth, 0);
  // Ticks into each state: slide in (120), hold (300), slide out (60); the centre row in pixels.
  const struct {
    int state, ticks;
    double row, near;  // pixels
  } path[] = {{1, 0, 670, 0.3},     {1, 60, 670, 0.3},    {2, 0, 536, 1.5},  // held where the last tick left it
              {2, 150, 536, 1.5},   {3, 30, 602.5, 0.3},  {3, 59, 667.75, 0.3}};
  int state = 1, ticks = 0;
  for (const auto& p : path) {
    SCOPED_TRACE(testing::Message() << "state " << p.state << " tick " << p.ticks);
    if (p.state != state) {
      for (int n = 0; n < 400 && made[0]->State != p.state; ++n) run.Frames(1);
      state = p.state;
      ticks = 0;
    }
    run.Frames(p.ticks - ticks);
    ticks = p.ticks;
    ASSERT_EQ(logos(), made);
    for (TLogotype* l : made) {
      EXPECT_EQ(l->State, p.state);
      EXPECT_NEAR(l->Picture->CentreY, CalcPixelY(670) - (p.row - 670) * UnitsPerPixel, p.near * UnitsPerPixel);
    }
    EXPECT_FLOAT_EQ(made[0]->Picture->CentreX, CalcPixelX(64));
    EXPECT_FLOAT_EQ(made[1]->Picture->CentreX, CalcPixelX(735));
  }
  run.Frames(3);
  EXPECT_TRUE(logos().empty()) << "each logo shows once";
  run.Frames(600);
  EXPECT_TRUE(logos().empty());
}

TEST(MainMenu, StartOpensThePlayerWindowOrAsksContinueOrNewGame) {
  MenuRun run;
  ResCreatorWindow->Dead = true;
  run.Root->PendingScreen = scMainMenu;
  run.Frames(2);
  ASSERT_NE(MainMenuWindow, nullptr);
  EXPECT_EQ(NameLabel, nullptr);
  // The Start caption is in the big font in every state, the others in the standard one.
  EXPECT_EQ(MainMenuWindow->ButtonMaster->Buttons[0].CaptionLabel->Font, FontMenuBigButtons);
  EXPECT_EQ(MainMenuWindow->ButtonMaster->Buttons[1].CaptionLabel->Font, FontMenuStdButtons);
  run.Click(384, 222);
  ASSERT_NE(PlayerWindow, nullptr);
  EXPECT_TRUE(PlayerWindow->FromStart);
  ASSERT_NE(NewNameWindow, nullptr) << "no player at all: the name window opens at once";
  EXPECT_EQ(CurrentWindow, NewNameWindow);
  // Ok with an empty name: refused.
  run.Key(plat::VK_RETURN);
  ASSERT_NE(InvalidNameDialog, nullptr);
  run.Key(plat::VK_RETURN);
  EXPECT_EQ(InvalidNameDialog, nullptr);
  EXPECT_EQ(GameDat.PlayerCount, 0);
  // Eleven letters and one more, then Ok: the player, the campaign at story scene 0.
  for (uint16_t k : {65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76}) run.Key(k, 1);
  EXPECT_EQ(NewNameWindow->Input->GetText(), "abcdefghijk");
  run.Key(plat::VK_RETURN, 1);
  run.Frames(12);
  EXPECT_EQ(GameDat.PlayerCount, 1);
  EXPECT_EQ(GameDat.CurrentPlayer, 1);
  EXPECT_EQ(GameDat.Players[1].Name, "abcdefghijk");
  EXPECT_EQ(GameDat.Players[1].Lives, 3);
  EXPECT_EQ(GameDat.Players[1].Level, 1);
  // Only the menu screens are registered here: the root logs the story screen's code.
  EXPECT_NE(run.Log().find("TGroup.CreateScreen: No window for screen code 6"), std::string::npos);
  EXPECT_EQ(HistoryScene, 0);
  EXPECT_EQ(MainMenuWindow, nullptr);
  // Back in the menu with the player: the welcome label, and Start asks.
  run.Frames(1);
  run.Root->PendingScreen = scMainMenu;
  run.Frames(2);
  ASSERT_NE(NameLabel, nullptr);
  EXPECT_EQ(NameLabel->NameLine->Text, "abcdefghijk");
  GameDat.Players[1].Level = 5;
  run.Click(384, 222);
  ASSERT_NE(NewGameDialog, nullptr);
  run.Key(plat::VK_RIGHT, 1);  // New game
  run.Key(plat::VK_RETURN);
  ASSERT_NE(DeleteProgressDialog, nullptr);
  run.Key(plat::VK_ESCAPE);  // Cancel: nothing changes
  EXPECT_EQ(GameDat.Players[1].Level, 5);
  run.Click(384, 222);
  run.Key(plat::VK_RIGHT, 1);
  run.Key(plat::VK_RETURN);
  run.Key(plat::VK_RETURN);  // Ok: progress wiped and saved at once
  EXPECT_EQ(GameDat.Players[1].Level, 1);
  EXPECT_EQ(GameDat.Players[1].Name, "abcdefghijk");
  TGameDat saved;
  std::ifstream f(menutest::SharedData() + "/PlayerData/Game.dat", std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(ImageToGameDat(image, saved));
  EXPECT_EQ(saved.Players[1].Level, 0);
  EXPECT_EQ(saved.Players[1].Name, "abcdefghijk");
}

TEST(MainMenu, EscIsTheExitButtonAndYesQuits) {
  MenuRun run;
  ResCreatorWindow->Dead = true;
  run.Root->PendingScreen = scMainMenu;
  run.Frames(2);
  run.Key(plat::VK_ESCAPE, 3);
  EXPECT_EQ(MainMenuWindow->ButtonMaster->Buttons[4].State, bsPressed) << "the press animation runs";
  run.Frames(10);
  ASSERT_NE(LeaveDialog, nullptr);
  run.Key(plat::VK_ESCAPE);  // No
  EXPECT_EQ(LeaveDialog, nullptr);
  EXPECT_EQ(AppCommand, 0);
  run.Key(plat::VK_ESCAPE);
  run.Key(plat::VK_RETURN);  // Yes
  EXPECT_EQ(AppCommand, 1);
  EXPECT_EQ(ForcedQuit, 1);
  EXPECT_NE(MainMenuWindow, nullptr) << "the menu stays until the program quits";
}

namespace {

// A main menu over a player data record with the named players, the first current.
void MenuWithPlayers(MenuRun& run, std::initializer_list<const char*> names) {
  GameDat.PlayerCount = 0;
  for (const char* n : names) {
    ++GameDat.PlayerCount;
    ResetPlayer(GameDat.PlayerCount);
    GameDat.Players[size_t(GameDat.PlayerCount)].Name = n;
  }
  GameDat.CurrentPlayer = GameDat.PlayerCount > 0 ? 1 : 0;
  ResCreatorWindow->Dead = true;
  run.Root->PendingScreen = scMainMenu;
  run.Frames(2);
}

constexpr int kSlotX = 300;
int SlotY(int i) { return 125 + 22 * i + 12; }

}  // namespace

TEST(PlayerWindow, DeletionsMoveTheListAndCancelKeepsTheProfileThatWasCurrent) {
  struct Case {
    int current, remove;
    std::vector<std::string> names;  // afterwards
    int selected, currentAfter, afterCancel;
    std::string afterCancelName;
  } cases[] = {
      {2, 2, {"amy", "cal"}, 2, 2, 0, ""},      // the remembered one is gone: nobody after Cancel
      {3, 1, {"bob", "cal"}, 1, 1, 2, "cal"},   // cal moved up: Cancel finds cal, not the one in slot 3
      {3, 3, {"amy", "bob"}, 2, 2, 0, ""},      // the last one: the new last is selected
  };
  for (const Case& c : cases) {
    MenuRun run;
    MenuWithPlayers(run, {"Amy", "Bob", "Cal"});
    GameDat.CurrentPlayer = c.current;
    MainMenuWindow->UpdateNameLabel();
    run.Click(380, 45);  // the welcome label
    ASSERT_NE(PlayerWindow, nullptr);
    EXPECT_FALSE(PlayerWindow->FromStart);
    if (PlayerWindow->Selected != c.remove) run.Click(kSlotX, SlotY(c.remove));
    run.Click(332, 275);  // Delete
    ASSERT_NE(DeletePlayerDialog, nullptr);
    run.Key(plat::VK_RETURN);  // Yes
    std::vector<std::string> names;
    for (int k = 1; k <= GameDat.PlayerCount; ++k) names.push_back(LowerCase1251(GameDat.Players[size_t(k)].Name));
    EXPECT_EQ(names, c.names) << c.current << "/" << c.remove;
    EXPECT_EQ(PlayerWindow->Selected, c.selected);
    EXPECT_EQ(GameDat.CurrentPlayer, c.currentAfter);
    run.Key(plat::VK_ESCAPE);  // Cancel
    EXPECT_EQ(PlayerWindow, nullptr);
    EXPECT_EQ(GameDat.CurrentPlayer, c.afterCancel) << c.current << "/" << c.remove;
    if (c.afterCancel) EXPECT_EQ(NameLabel->NameLine->Text, c.afterCancelName);
    else EXPECT_EQ(NameLabel, nullptr);
  }
}

TEST(PlayerWindow, SlotClicksRenameAndTheFifthProfile) {
  MenuRun run;
  MenuWithPlayers(run, {"Amy", "Bob", "Cal", "Dan"});
  run.Click(380, 45);
  ASSERT_NE(PlayerWindow, nullptr);
  // A press whose frame brings a second mouse message counts once: it selects and does not act.
  run.Move(kSlotX, SlotY(2));
  run.Mouse.SetButton(plat::WM_LBUTTONDOWN);
  DispatchMouse();
  run.Move(kSlotX + 3, SlotY(2));
  run.Frames(1);
  run.Mouse.SetButton(plat::WM_LBUTTONUP);
  run.Frames(1);
  EXPECT_EQ(PlayerWindow->Selected, 2);
  EXPECT_EQ(GameDat.CurrentPlayer, 2);
  // Rename: the lower-cased name pre-filled; Backspace, "x", Ok.
  run.Click(466, 275);
  ASSERT_NE(RenameWindow, nullptr);
  EXPECT_EQ(RenameWindow->Input->GetText(), "bob");
  run.Key(plat::VK_BACK, 1);
  run.Key(88, 1);
  run.Key(plat::VK_RETURN);
  EXPECT_EQ(RenameWindow, nullptr);
  EXPECT_EQ(GameDat.Players[2].Name, "box");
  // The new-player slot twice: selected, then the fifth profile is refused.
  run.Click(kSlotX, SlotY(0));
  EXPECT_EQ(GameDat.CurrentPlayer, 0);
  run.Click(kSlotX, SlotY(0));
  EXPECT_EQ(NewNameWindow, nullptr);
  auto* box = dynamic_cast<TW_Dialog*>(CurrentWindow);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->SubtitleLabel->Text, MenuText("TEXT_Subtitle_DeleteOldPlayer"));
  run.Key(plat::VK_RETURN);
  // A second click on a selected player acts as Ok: the label is refreshed, the menu stays.
  run.Click(kSlotX, SlotY(3));
  run.Click(kSlotX, SlotY(3));
  EXPECT_EQ(PlayerWindow, nullptr);
  ASSERT_NE(MainMenuWindow, nullptr);
  EXPECT_EQ(NameLabel->NameLine->Text, "cal");
  EXPECT_EQ(GameDat.PlayerCount, 4);
}

// Every kind of control that acts on a press acts once, whether the release and a move come in the
// frame of the press or later: a button, a check box, the welcome label and a player row.
TEST(Menus, APressActsOnceHoweverItsMessagesFallIntoFrames) {
  for (const char* script : {"du|", "d|u|", "dm|u|", "dmu|"}) {
    SCOPED_TRACE(script);
    {
      MenuRun run;
      MenuWithPlayers(run, {"Amy", "Bob"});
      GameDat.FullScreen = 0;
      run.Script(script, 383, 288);  // Options
      run.Frames(12);
      EXPECT_EQ(run.Count<TW_MenuOptions>(), 1);
      ASSERT_NE(OptionsWindow, nullptr);
      run.Script(script, 285, 210);  // the full-screen box
      run.Frames(2);
      EXPECT_EQ(GameDat.FullScreen, 1);
      EXPECT_TRUE(OptionsWindow->FullScreenBox->Checked);
      AppCommand = 0;
    }
    {
      MenuRun run;
      MenuWithPlayers(run, {"Amy", "Bob"});
      run.Script(script, 380, 45);  // the welcome label
      run.Frames(12);
      EXPECT_EQ(run.Count<TW_MenuPlayer>(), 1);
      ASSERT_NE(PlayerWindow, nullptr);
      EXPECT_EQ(PlayerWindow->Selected, 1);
      run.Script(script, kSlotX, SlotY(2));  // a row not selected: selected, not taken
      run.Frames(12);
      EXPECT_EQ(PlayerWindow->Selected, 2);
      EXPECT_EQ(run.Count<TW_MenuPlayer>(), 1);
    }
  }
}

TEST(PlayerWindow, EscDuringTheOkPressIsCancelInThePlayerAndNameWindows) {
  MenuRun run;
  MenuWithPlayers(run, {"Amy", "Bob"});
  // Bob selected, Enter on Ok, then Esc before the press ends: the player that was current comes back.
  run.Click(380, 45);
  ASSERT_NE(PlayerWindow, nullptr);
  run.Click(kSlotX, SlotY(2));
  EXPECT_EQ(GameDat.CurrentPlayer, 2);
  run.Key(plat::VK_RETURN, 3);
  ASSERT_NE(PlayerWindow, nullptr);
  run.Key(plat::VK_ESCAPE);
  EXPECT_EQ(PlayerWindow, nullptr);
  EXPECT_EQ(GameDat.CurrentPlayer, 1);
  EXPECT_EQ(NameLabel->NameLine->Text, "amy");
  // Rename: "x" typed, Enter, then Esc: the name stays.
  run.Click(380, 45);
  run.Click(kSlotX, SlotY(2));
  run.Click(466, 275);
  ASSERT_NE(RenameWindow, nullptr);
  run.Key(88, 1);
  run.Key(plat::VK_RETURN, 3);
  ASSERT_NE(RenameWindow, nullptr);
  run.Key(plat::VK_ESCAPE);
  EXPECT_EQ(RenameWindow, nullptr);
  EXPECT_EQ(GameDat.Players[2].Name, "Bob");
  EXPECT_NE(PlayerWindow, nullptr);
}

TEST(OptionsWindow, LiveChangesAndCancelPutsThemBack) {
  MenuRun run;
  MenuWithPlayers(run, {"Amy", "Bob"});
  GameDat.FullScreen = 0;
  GameDat.ShowHelp = 1;
  GameDat.DragNDrop = 0;
  GameDat.MusicVolume = 0.5f;
  run.Click(383, 288);
  ASSERT_NE(OptionsWindow, nullptr);
  EXPECT_EQ(AppCommand, 0) << "opening fires no change";
  // Full screen twice: two switches, nothing left to undo.
  run.Click(285, 210, 1);
  EXPECT_EQ(AppCommand, 2);
  EXPECT_EQ(GameDat.FullScreen, 1);
  AppCommand = 0;
  run.Click(285, 210, 1);
  EXPECT_EQ(AppCommand, 2);
  AppCommand = 0;
  EXPECT_EQ(GameDat.FullScreen, 0);
  // Drag and drop on, the music slider moved; Esc puts both back.
  run.Click(285, 285, 1);
  EXPECT_EQ(GameDat.DragNDrop, 1);
  run.Click(300, 137, 1);
  EXPECT_NE(GameDat.MusicVolume, 0.5f);
  run.Key(plat::VK_ESCAPE);
  EXPECT_EQ(OptionsWindow, nullptr);
  EXPECT_EQ(GameDat.DragNDrop, 0);
  EXPECT_EQ(GameDat.MusicVolume, 0.5f);
  EXPECT_EQ(AppCommand, 0);
  // Ok copies the two per-player flags into the current player's record only.
  GameDat.CurrentPlayer = 2;
  run.Click(383, 288);
  run.Click(285, 285, 1);   // drag and drop
  run.Click(285, 247, 1);   // instructions off
  run.Key(plat::VK_RETURN);
  EXPECT_EQ(GameDat.Players[2].DragNDrop, 1);
  EXPECT_EQ(GameDat.Players[2].ShowHelp, 0);
  EXPECT_EQ(GameDat.Players[1].DragNDrop, 0);
  // Enter, then Esc while Ok's press animates: Cancel is pressed after all and puts the change back.
  run.Click(383, 288);
  run.Click(285, 285, 1);  // drag and drop off
  EXPECT_EQ(GameDat.DragNDrop, 0);
  run.Key(plat::VK_RETURN, 3);
  ASSERT_NE(OptionsWindow, nullptr);
  EXPECT_TRUE(OptionsWindow->ButtonMaster->Busy);
  run.Key(plat::VK_ESCAPE);
  EXPECT_EQ(OptionsWindow, nullptr);
  EXPECT_EQ(GameDat.DragNDrop, 1);
  EXPECT_EQ(GameDat.Players[2].DragNDrop, 1);
}


TEST(OptionsWindow, TheMouseBubblesFollowItAndAreMadeAgainAfterItCloses) {
  MenuRun run;
  MenuWithPlayers(run, {"Amy"});
  ASSERT_NE(MouseBubbles, nullptr);
  EXPECT_EQ(MouseBubbles->Owner, MainMenuWindow) << "on top of the menu panel";
  run.Click(383, 288);
  ASSERT_NE(OptionsWindow, nullptr);
  EXPECT_EQ(MouseBubbles->Owner, OptionsWindow);
  EXPECT_EQ(OptionsWindow->LastChild, MouseBubbles) << "drawn over the options panel";
  run.Key(plat::VK_ESCAPE, 0);
  for (int i = 0; i < 20 && OptionsWindow; ++i) run.Frames(1);
  EXPECT_EQ(OptionsWindow, nullptr);
  EXPECT_EQ(MouseBubbles, nullptr) << "freed with the window";
  run.Frames(1);
  ASSERT_NE(MouseBubbles, nullptr) << "made again by the background";
  EXPECT_EQ(MouseBubbles->Owner, MainMenuWindow);
  EXPECT_EQ(MainMenuWindow->LastChild, MouseBubbles);
}

TEST(OptionsWindow, ThePauseMenuOpensTheSameWindowAsItsChild) {
  MenuRun run;
  ASSERT_TRUE(TW_MenuGame::OptionsFactory);
  auto* pause = Make<TW_Menu>(*run.Root);
  TW_Menu* w = TW_MenuGame::OptionsFactory(*pause);
  EXPECT_NE(dynamic_cast<TW_MenuOptions*>(w), nullptr);
  EXPECT_EQ(w->Owner, pause);
  EXPECT_EQ(CurrentWindow, w);
  run.Key(plat::VK_ESCAPE);  // Cancel: the role goes back to the pause menu
  EXPECT_EQ(OptionsWindow, nullptr);
  EXPECT_EQ(CurrentWindow, pause);
}

TEST(MainMenu, NameBytesTheFontsCannotDrawAreShownAsTheyCanAndKeptAsStored) {
  MenuRun run;
  const std::string odd = std::string("a\x01\x7F", 3) + "\xFF" + "\t";
  MenuWithPlayers(run, {odd.c_str()});
  ASSERT_NE(NameLabel, nullptr);
  run.Frames(3);
  run.Click(380, 45);  // the player window lists it too
  ASSERT_NE(PlayerWindow, nullptr);
  run.Frames(3);
  run.Key(plat::VK_RETURN);  // Ok
  ASSERT_TRUE(SaveGameDat());
  TGameDat saved;
  std::ifstream f(menutest::SharedData() + "/PlayerData/Game.dat", std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(ImageToGameDat(image, saved));
  EXPECT_EQ(saved.Players[1].Name, odd);
}

// The main menu drawn on the OpenGL device (under Xvfb) once the logos have left, written to
// build/screenshots/ and checked at chosen pixels.
TEST(MainMenuShot, TheWelcomeLinesKeepTheirRowsAndTheTigerStandsOnTheSeaFloor) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  // The pictures with their alpha companions, as the resource builder makes them.
  std::map<std::string, std::string> built;
  {
    MenuRun run;
    BuildAll(*run.Find<TW_ResCreator>());
    for (const char* rel : {"Textures/MenuBack/Tiger.tga", "Textures/MenuBack/Wheel.tga"})
      built[rel] = testworld::ReadFile(menutest::SharedData() + "/" + rel);
  }
  testworld::World w(testworld::TWorldSetup{.LeaveOut = {}, .ConvertPictures = true, .Seed = testworld::kSeed});
  for (const auto& [rel, bytes] : built) w.Replace(rel, &bytes);
  testsupport::Override transitions(ScreenTransitions, false);
  testworld::World::WritePlayer(3);
  ASSERT_TRUE(w.StartAt(RegisterMenuScreens, {}, scMainMenu, {}, true));
  w.Frames(500);
  const TTgaImage img = w.Shot("menu_welcome.tga");
  ASSERT_EQ(img.Width, 800);
  auto rgb = [&](int x, int y) {
    const uint32_t c = img.At(x, y);
    return std::array<int, 3>{int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
  };
  // The welcome line (cream) has the rows 18..36, the name (orange) those from 37 on, above the
  // hint line at 68; a clear row lies between the two.
  int creamTop = 600, creamBottom = -1, nameTop = 600, nameBottom = -1;
  for (int y = 10; y < 68; ++y)
    for (int x = 280; x < 480; ++x) {
      const auto c = rgb(x, y);
      if (c[0] > 200 && c[1] > 180 && c[2] > 130 && c[0] - c[2] < 80) creamTop = std::min(creamTop, y), creamBottom = y;
      if (c[0] > 200 && c[1] > 110 && c[2] < 110) nameTop = std::min(nameTop, y), nameBottom = y;
    }
  EXPECT_GE(creamTop, 18);
  EXPECT_LE(creamBottom, 36);
  EXPECT_GE(nameTop, 37);
  EXPECT_LT(creamBottom + 1, nameTop) << "the two lines touch";
  EXPECT_LT(nameBottom, 68);
  // Under the tiger's head a stone column runs down to the sand: no water shows between them.
  int water = 0, sand = 0;
  for (int y = 385; y < 505; ++y) {
    const auto c = rgb(723, y);
    water += c[2] > c[0] + 60;
  }
  for (int x = 700; x < 746; ++x) {
    const auto c = rgb(x, 522);
    sand += c[0] > c[2] + 40 && c[1] > c[2] + 20;
  }
  EXPECT_EQ(water, 0);
  EXPECT_GT(sand, 40) << "the foot of the column in the sand";
}
