#include <cstdio>
// The sample data generator: every file the game asks for, in the format it reads, the same on every run.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/uOptions.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/DataFiles.h"
#include "tools/datagen/SampleOptions.h"

namespace fs = std::filesystem;
using namespace datafiles;

namespace {

const char* kTextureTable[] = {
    // game, menu and builder sets
    "Textures/Particles.tga", "Textures/Chips.tga", "Textures/Fields.tga", "Textures/Bonuses.tga",
    "Textures/MenuBack/Fishes1.tga", "Textures/MenuBack/Fishes2.tga", "Textures/MenuBack/Fishes3.tga",
    "Textures/Cursors.tga", "Textures/Cursor_Hammer_Passive.tga", "Textures/Cursor_Hammer_Active.tga",
    "Textures/MainMenu_ButtonStart.tga", "Textures/MainMenu_ButtonOptions.tga", "Textures/MainMenu_ButtonHiScores.tga",
    "Textures/MainMenu_ButtonAbout.tga", "Textures/MainMenu_ButtonExit.tga", "Textures/Game_MenuButton.tga",
    "Textures/MainMenu_ButtonBig.tga", "Textures/Options_MusicMark.tga", "Textures/Options_MusicTrack.tga",
    "Textures/YourName_Cursor.tga", "Textures/Player_Marker.tga", "Textures/Map_Mark_Done.tga",
    "Textures/Map_Mark_Current.tga", "Textures/Map_Mark_Virgin.tga", "Textures/Game_Timer.tga",
    "Textures/Artefacts_Controls.tga", "Textures/Game_LabelPanel.tga", "Textures/Hearts.tga", "Textures/ActSel.tga",
    "Textures/InteractiveHelp/Arrows.tga", "Textures/InteractiveHelp/IHelp.tga", "Textures/Logo/Blick.tga",
    "Textures/ResCreator/Back0.tga", "Textures/MenuBack/SandLight.tga",
    // screens
    "Textures/StdDialog_Panel.tga", "Textures/Options_Mark.tga", "Textures/Options_Panel.tga",
    "Textures/MainMenu_Panel.tga", "Textures/Player_Panel.tga", "Textures/YourName_Panel.tga",
    "Textures/GameMenu_Panel.tga", "Textures/Stats/Panel.tga", "Textures/Game_PanelLeft.tga",
    "Textures/Game_PanelRight.tga", "Textures/Map_BorderUp.tga", "Textures/Map_BorderDown.tga",
    "Textures/Map_BorderLeft.tga", "Textures/Map_BorderRight.tga", "Textures/Artefacts_TempBack.tga",
    "Textures/Artefacts_Up.tga", "Textures/Artefacts_Down.tga", "Textures/Artefacts_Left.tga",
    "Textures/Artefacts_Right.tga", "Textures/Artefacts_Right2.tga", "Textures/Artefacts_Controls.dscr",
    "Textures/Help_Panel.tga", "Textures/Help/Rect.tga", "Textures/Help/Rect2.tga", "Textures/Help/Vase.tga",
    "Textures/Help/Slice.tga", "Textures/Help/Bonuses.tga", "Textures/HiScores_Panel.tga",
    "Textures/Logo/Logo.tga", "Textures/MenuBack/Back.tga", "Textures/MenuBack/Tiger.tga",
    "Textures/MenuBack/Wheel.tga", "Textures/MenuBack/Logo1.tga", "Textures/MenuBack/Logo2.tga",
    "Textures/History/Back.tga", "Textures/History/Border.tga", "Textures/History/Small_Sun.tga",
    "Textures/History/Small_Lion.tga", "Textures/History/Small_Horse.tga", "Textures/History/Map_Greece.tga",
    "Textures/History/Art_Greece.tga", "Textures/History/Map_Babylon.tga", "Textures/History/Art_Babylon.tga",
    "Textures/History/Map_Egypt1.tga", "Textures/History/Art_Egypt1.tga", "Textures/History/Map_Egypt2.tga",
    "Textures/History/Art_Egypt2.tga", "Textures/History/Map_Rome.tga", "Textures/History/Art_Rome.tga",
    "Textures/History/Map_Carthage.tga", "Textures/History/Art_Carthage.tga",
    "Textures/History/Map_Korvelin1.tga", "Textures/History/Art_Korvelin1.tga",
    "Textures/History/Map_Korvelin2.tga", "Textures/History/Large_Sun.tga", "Textures/History/Large_Tsunami.tga",
    "Textures/History/Large_Underwater.tga"};

const char* kFontNames[] = {"WhiteCourier11",    "BlackCourier11",  "MenuTitle",       "MenuStdButtons",
                            "MenuStdActButtons", "MenuBigButtons",  "MenuBigActButtons", "PlayerFont_Yellow",
                            "PlayerFont_Gray",   "GameScore",       "GameScore_Small", "Welcome",
                            "PlayerFont2",       "History",         "History2",        "GameFont",
                            "InteractiveHelp",   "Arts"};

const char* kEmitterNames[] = {
    "@ArtMagic", "@Bubbles1", "@Bubbles2", "@Bubbles3", "@Bubbles5", "@Expl_Paint", "@Expl_Sap", "@Fire", "@Fire2",
    "@Fire3", "@Fire4", "@LitExpl", "@LitExpl2", "@LittleExplosion_Black", "@LittleExplosion_Blue",
    "@LittleExplosion_Brown", "@LittleExplosion_Green", "@LittleExplosion_In", "@LittleExplosion_Purple",
    "@LittleExplosion_Red", "@LittleExplosion_Turq", "@LittleExplosion_White", "@LittleExplosion_Yellow",
    "@MoneyExpl", "@TimeOff"};

// The textures named in the resource builder's list, as "Textures/<name>.tga".
std::set<std::string> BuilderList(const std::string& d) {
  std::set<std::string> out;
  for (const std::string& l : Lines(ReadFile(d + "/Textures/tga2jpgANDmask.txt"))) {
    if (IsComment(l)) continue;
    std::vector<std::string> w = Words(l);
    if (w.size() < 2) continue;
    std::string name = w[1];
    for (char& c : name)
      if (c == '\\') c = '/';
    out.insert("Textures/" + name.substr(0, name.rfind('.')) + ".tga");
  }
  return out;
}

// Size of a texture, from its TGA or else from the JPEG it is built from.
std::pair<int, int> PictureSize(const std::string& d, const std::string& rel) {
  if (fs::exists(d + "/" + rel)) {
    Tga t = LoadTga(d + "/" + rel);
    return {t.w, t.h};
  }
  return JpegSize(d + "/" + rel.substr(0, rel.size() - 4) + ".jpg");
}

// Country names of the generated catalogue, in catalogue order.
std::vector<std::string> CountryNames(const std::string& d) {
  for (const std::string& l : Lines(ReadFile(d + "/Levels/Countries.txt"))) {
    std::vector<std::string> w = Words(l);
    if (!w.empty() && w[0] == "CountryNames") return {w.begin() + 1, w.end()};
  }
  return {};
}

// The largest art piece number in the level files of a country.
int LargestPiece(const std::string& d, const std::string& country) {
  int largest = 0;
  for (const auto& e : fs::directory_iterator(d + "/Levels/" + country)) {
    if (e.path().extension() != ".map") continue;
    bool rows = false;
    for (const std::string& l : Lines(ReadFile(e.path().string()))) {
      if (l.compare(0, 6, "Field ") == 0) {
        rows = true;
        continue;
      }
      if (!rows) continue;
      for (size_t c = 0; c < l.size(); c += 4)
        if (l[c] == 'A' || l[c] == 'a') largest = std::max(largest, std::atoi(l.substr(c + 1, 3).c_str()));
    }
  }
  return largest;
}

}  // namespace

TEST(Datagen, WritesEveryFileTheGameNames) {
  const std::string& d = GeneratedData();
  std::vector<std::string> want(std::begin(kTextureTable), std::end(kTextureTable));
  want.push_back("Textures/ResCreator/Background.tga");
  for (const char* e : kEmitterNames) want.push_back(std::string("Particles/") + e + ".prt");
  for (const char* f : {"Textures/Particles.uv", "Textures/Cursor_1.xcr", "Textures/Cursor_2.xcr",
                        "Textures/Cursor_3.xcr", "Textures/GlaresMask.tga", "Textures/BlurPen.tga",
                        "Textures/Options_Mark.tga"})
    want.push_back(f);
  for (const char* f : kFontNames)
    for (const char* ext : {".itf", ".tga"}) want.push_back(std::string("Fonts/") + f + ext);
  std::vector<std::string> countries = CountryNames(d);
  EXPECT_EQ(countries.size(), 8u);
  for (const std::string& n : countries) {
    want.push_back("Textures/Maps/" + n + ".tga");
    want.push_back("Textures/Countries/" + n + ".tga");
    for (const char* f : {"Norm.tga", "Split.tga", "Shad.tga", "Mask.tga", "!Colors.txt"})
      want.push_back("Textures/Arts/" + n + "/" + f);
  }
  // a texture is shipped as TGA, or as the JPEG picture the resource builder turns into it
  std::set<std::string> listed = BuilderList(d);
  for (const std::string& rel : want) {
    bool jpeg = rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".tga") == 0 &&
                fs::is_regular_file(d + "/" + rel.substr(0, rel.size() - 4) + ".jpg") &&
                (listed.count(rel) || rel == "Textures/ResCreator/Background.tga");
    EXPECT_TRUE(fs::is_regular_file(d + "/" + rel) || jpeg) << rel;
  }
  // derived by the resource builder, so never shipped
  for (const char* rel : {"Textures/Glares1.tga", "Textures/Glares2.tga", "Textures/Arts/Greece/Body.tga",
                          "Textures/Arts/Greece/001"})
    EXPECT_FALSE(fs::exists(d + "/" + rel)) << rel;
}

TEST(Datagen, EveryTgaHasTheUncompressedLayout) {
  const std::string& d = GeneratedData();
  int count = 0;
  for (const auto& e : fs::recursive_directory_iterator(d)) {
    if (e.path().extension() != ".tga") continue;
    ++count;
    std::string rel = fs::relative(e.path(), d).string();
    std::string bytes = ReadFile(e.path().string());
    Tga t;
    std::string why;
    EXPECT_TRUE(ParseTga(bytes, t, why)) << rel << ": " << why;
  }
  EXPECT_GT(count, 30);
}

TEST(Datagen, SheetSizesMatchTheirFixedGrids) {
  struct Case {
    const char* rel;
    int w, h;
  } cases[] = {{"Textures/Chips.tga", 256, 256},         {"Textures/Bonuses.tga", 256, 256},
               {"Textures/Fields.tga", 256, 256},        {"Textures/Particles.tga", 256, 256},
               {"Textures/Hearts.tga", 64, 64},          {"Textures/ActSel.tga", 64, 128},
               {"Textures/Cursors.tga", 64, 64},         {"Textures/InteractiveHelp/IHelp.tga", 128, 128},
               {"Textures/InteractiveHelp/Arrows.tga", 128, 128}, {"Textures/Game_LabelPanel.tga", 128, 128},
               {"Textures/GlaresMask.tga", 40, 240},     {"Textures/BlurPen.tga", 11, 11},
               // button pictures match their hit boxes
               {"Textures/MainMenu_ButtonStart.tga", 180, 60}, {"Textures/MainMenu_ButtonOptions.tga", 158, 52},
               {"Textures/MainMenu_ButtonHiScores.tga", 158, 52}, {"Textures/MainMenu_ButtonAbout.tga", 158, 52},
               {"Textures/MainMenu_ButtonExit.tga", 132, 46}, {"Textures/MainMenu_ButtonBig.tga", 180, 50},
               {"Textures/Game_MenuButton.tga", 186, 64},   {"Textures/ResCreator/Back0.tga", 416, 14},
               {"Textures/Player_Marker.tga", 232, 26},
               // full-screen backgrounds and the areas they fill
               {"Textures/Logo/Logo.tga", 800, 600},        {"Textures/MenuBack/Back.tga", 800, 600},
               {"Textures/Help_Panel.tga", 800, 600},       {"Textures/HiScores_Panel.tga", 800, 600},
               {"Textures/History/Back.tga", 800, 600},     {"Textures/History/Large_Sun.tga", 800, 600},
               {"Textures/Maps/Rome.tga", 766, 449},         {"Textures/Countries/Rome.tga", 506, 600},
               {"Textures/Game_PanelLeft.tga", 298, 600},   {"Textures/Game_PanelRight.tga", 502, 600},
               {"Textures/Map_BorderUp.tga", 800, 76},      {"Textures/Map_BorderDown.tga", 800, 82},
               {"Textures/Map_BorderLeft.tga", 13, 442},    {"Textures/Map_BorderRight.tga", 21, 442}};
  for (const Case& c : cases) {
    std::pair<int, int> size = PictureSize(GeneratedData(), c.rel);
    EXPECT_EQ(size.first, c.w) << c.rel;
    EXPECT_EQ(size.second, c.h) << c.rel;
  }
  // the fill of the track bars is cut out of the picture: at least 237 x 13
  Tga track = LoadTga(GeneratedData() + "/Textures/Options_MusicTrack.tga");
  EXPECT_GE(track.w, 237);
  EXPECT_GE(track.h, 13);
  // the story frame is 4 px wider on each side and 2 px higher than the pictures it frames
  Tga border = LoadTga(GeneratedData() + "/Textures/History/Border.tga");
  for (const char* rel : {"Textures/History/Small_Sun.tga", "Textures/History/Map_Rome.tga",
                          "Textures/History/Art_Carthage.tga"}) {
    Tga t = LoadTga(GeneratedData() + "/" + rel);
    EXPECT_EQ(border.w, t.w + 8) << rel;
    EXPECT_EQ(border.h, t.h + 4) << rel;
  }
  // the help pages' cover: black, opaque, no larger than the smallest page (376 x 223), so that
  // at every page's corner it stays on that page
  Tga cover = LoadTga(GeneratedData() + "/Textures/Help/Rect.tga");
  EXPECT_LE(cover.w, 376);
  EXPECT_LE(cover.h, 223);
  for (uint32_t p : cover.px) ASSERT_EQ(p, 0xFF000000u);
  // the time bar holds two images of the same height, one above the other
  Tga timer = LoadTga(GeneratedData() + "/Textures/Game_Timer.tga");
  EXPECT_EQ(timer.h % 2, 0);
}

// Mean colour and alpha shape of one 40-px cell of a sheet.
struct CellLook {
  double r = 0, g = 0, b = 0;
  std::vector<bool> shape;
  int opaque = 0;
};

static CellLook Look(const Tga& t, int cell) {
  CellLook l;
  int x0 = (cell % 6) * 40, y0 = (cell / 6) * 40;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      uint32_t p = t.At(x0 + x, y0 + y);
      bool on = (p >> 24) > 128;
      l.shape.push_back(on);
      if (!on) continue;
      ++l.opaque;
      l.r += (p >> 16) & 255;
      l.g += (p >> 8) & 255;
      l.b += p & 255;
    }
  if (l.opaque) l.r /= l.opaque, l.g /= l.opaque, l.b /= l.opaque;
  return l;
}

TEST(Datagen, TwelveChipsDifferInShadeAndShape) {
  Tga t = LoadTga(GeneratedData() + "/Textures/Chips.tga");
  std::vector<CellLook> looks;
  for (int c = 0; c < 12; ++c) looks.push_back(Look(t, c));
  for (int i = 0; i < 12; ++i) {
    // a gem in the middle of its cell, transparent at the cell's corners (the glints take the chip's alpha)
    EXPECT_GT(looks[i].opaque, 350) << "colour " << i + 1;
    EXPECT_EQ(t.At((i % 6) * 40, (i / 6) * 40) >> 24, 0u) << "colour " << i + 1;
    for (int j = i + 1; j < 12; ++j) {
      double dc = std::hypot(looks[i].r - looks[j].r, looks[i].g - looks[j].g, looks[i].b - looks[j].b);
      int ds = 0;
      for (size_t k = 0; k < looks[i].shape.size(); ++k) ds += looks[i].shape[k] != looks[j].shape[k];
      EXPECT_GT(dc, 40) << "colours " << i + 1 << " and " << j + 1 << " look alike";
      EXPECT_GT(ds, 40) << "colours " << i + 1 << " and " << j + 1 << " have the same outline";
    }
  }
  // both dissolve frames of every colour exist (sprites c + 12 and c + 24)
  for (int c = 12; c < 36; ++c) EXPECT_GT(Look(t, c).opaque, 50) << "cell " << c;
}

TEST(Datagen, BonusSheetHoldsIconsHighlightsAndLocks) {
  Tga t = LoadTga(GeneratedData() + "/Textures/Bonuses.tga");
  std::set<int> used = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 24, 25};
  for (int c = 0; c < 36; ++c) {
    CellLook l = Look(t, c);
    if (used.count(c))
      EXPECT_GT(l.opaque, 60) << "cell " << c;
    else
      EXPECT_EQ(l.opaque, 0) << "cell " << c;
  }
}

TEST(Datagen, FieldTilesCoverTheCodes) {
  Tga t = LoadTga(GeneratedData() + "/Textures/Fields.tga");
  // codes 1..19 use cells 0..18; the inside tile and the wall are full cells
  for (int code = 1; code <= 19; ++code) EXPECT_GT(Look(t, code - 1).opaque, 0) << "code " << code;
  EXPECT_GT(Look(t, 17).opaque, 1300);
  EXPECT_GT(Look(t, 18).opaque, 1300);
  // an edge tile lies along the side that touches the board: code 10 has its strip at the top
  EXPECT_GT(t.At(140, 41) >> 24, 0u);
  EXPECT_EQ(t.At(140, 78) >> 24, 0u);
}

TEST(Datagen, ParticleRectanglesAndDescriptionsParse) {
  const std::string& d = GeneratedData();
  std::vector<std::array<int, 4>> rects = ParseUv(ReadFile(d + "/Textures/Particles.uv"));
  ASSERT_FALSE(rects.empty());
  for (const auto& r : rects) {
    EXPECT_LT(r[0], r[2]);
    EXPECT_LT(r[1], r[3]);
    EXPECT_LE(r[2], 256);
    EXPECT_LE(r[3], 256);
  }
  Tga sheet = LoadTga(d + "/Textures/Particles.tga");
  int total = 0;
  for (const char* name : kEmitterNames) {
    std::string path = d + "/Particles/" + name + ".prt";
    Prt p;
    std::string why;
    ASSERT_TRUE(ParsePrt(ReadFile(path), p, why)) << name << ": " << why;
    EXPECT_GT(p.lifeTime, 0) << name;
    EXPECT_GE(p.count, 1) << name;
    EXPECT_LE(p.count, 2048) << name;
    ASSERT_GE(p.uvIndex, 0) << name;
    ASSERT_LT(p.uvIndex, int(rects.size())) << name;
    EXPECT_TRUE(p.queue == 0 || p.queue == 2 || p.queue == 3) << name;
    EXPECT_TRUE(p.blend == 0 || p.blend == 1) << name;
    // the sprite the emitter uses is not blank
    const auto& r = rects[size_t(p.uvIndex)];
    int opaque = 0;
    for (int y = r[1]; y < r[3]; ++y)
      for (int x = r[0]; x < r[2]; ++x) opaque += (sheet.At(x, y) >> 24) > 0;
    EXPECT_GT(opaque, 10) << name;
    total += p.count;
  }
  // all emitters of one master fit its 16384 quads even when every one is alive at once
  EXPECT_LE(total, 16384);
}

TEST(Datagen, CursorFilesAreStaticWindowsCursors) {
  for (const char* rel : {"Textures/Cursor_1.xcr", "Textures/Cursor_2.xcr", "Textures/Cursor_3.xcr"}) {
    std::string b = ReadFile(GeneratedData() + "/" + rel);
    ASSERT_GE(b.size(), 62u) << rel;
    EXPECT_EQ(U16(b, 0), 0u) << rel;
    EXPECT_EQ(U16(b, 2), 2u) << rel;  // cursor, not icon
    EXPECT_EQ(U16(b, 4), 1u) << rel;
    int w = uint8_t(b[6]), h = uint8_t(b[7]);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    EXPECT_LT(U16(b, 10), 32u);  // hot spot inside
    EXPECT_LT(U16(b, 12), 32u);
    uint32_t size = U32(b, 14), offset = U32(b, 18);
    EXPECT_EQ(offset, 22u);
    EXPECT_EQ(size_t(offset) + size, b.size()) << rel;
    EXPECT_EQ(U32(b, 22), 40u);
    EXPECT_EQ(int(U32(b, 26)), w);
    EXPECT_EQ(int(U32(b, 30)), 2 * h);
    EXPECT_EQ(U16(b, 36), 32u);
    EXPECT_EQ(size, 40u + uint32_t(w * h * 4) + uint32_t(((w + 31) / 32) * 4 * h));
  }
}

TEST(Datagen, TwoRunsWriteIdenticalFolders) {
  std::string second = TempFolder("datagen-b");
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunDatagen(second));
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("datagen run: %.1f s\n", secs);
  std::map<std::string, std::string> a = ReadTree(GeneratedData()), b = ReadTree(second);
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [rel, bytes] : a) {
    auto it = b.find(rel);
    ASSERT_NE(it, b.end()) << rel;
    EXPECT_TRUE(it->second == bytes) << rel << " differs between runs";
  }
  fs::remove_all(second);
}

// The options file is the player's once it is there: every later run of the generator (play.sh runs
// it at every start) leaves it as the game or the player left it, a link as a link; only a folder
// without one gets the sample's.
TEST(Datagen, LaterRunsLeaveTheOptionsFileAsThePlayerLeftIt) {
  EXPECT_EQ(ReadFile(GeneratedData() + "/Options.txt"), datagen::SampleOptions()) << "a folder without one";
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "a link to the player's file" : "the game's file");
    testsupport::TempDataDir d;
    const std::string options = d.Path() + "/Options.txt";
    {
      // The start-up dialog's Ok.
      testsupport::Override windowed(selv::Options.Windowed, 0);
      testsupport::Override width(selv::Options.Width, 1280);
      testsupport::Override height(selv::Options.Height, 1024);
      selv::SaveOptions();
    }
    const std::string expected = d.Read("Options.txt");
    ASSERT_NE(expected, datagen::SampleOptions());
    if (linked) {
      fs::create_directory(d.Path() + "/Mine");
      fs::rename(options, d.Path() + "/Mine/Options.txt");
      fs::create_symlink("Mine/Options.txt", options);
    }
    for (int run = 0; run < 2; ++run) {
      ASSERT_TRUE(RunDatagen(d.Path())) << "run " << run;
      EXPECT_EQ(d.Read("Options.txt"), expected) << "after run " << run;
      EXPECT_EQ(fs::is_symlink(options), linked);
    }
    EXPECT_TRUE(d.Exists("Levels/Countries.txt")) << "the rest is written";
    fs::remove(d.Path() + "-preview.png");
  }
}

TEST(Datagen, FontsHoldEveryCharacterTheirTextsUse) {
  const std::string& d = GeneratedData();
  // the texts the fonts draw: the language table and the catalogue's town names, when written
  std::string used;
  for (const char* rel : {"Texts/TextResourses.txt", "Levels/Countries.txt"})
    for (const std::string& l : Lines(ReadFile(d + "/" + rel)))
      if (!IsComment(l)) used += l;
  for (char c = 0x21; c < 0x7F; ++c) used += c;
  for (const char* name : kFontNames) {
    std::string base = d + "/Fonts/" + name;
    Itf f;
    std::string why;
    ASSERT_TRUE(ParseItf(ReadFile(base + ".itf"), f, why)) << name << ": " << why;
    Tga pic = LoadTga(base + ".tga");
    EXPECT_EQ(pic.w & (pic.w - 1), 0) << name << " picture width is not a power of two";
    EXPECT_EQ(pic.h & (pic.h - 1), 0) << name << " picture height is not a power of two";
    EXPECT_GT(f.lineHeight, 8) << name;
    EXPECT_NE(f.charset.find(' '), std::string::npos) << name;
    EXPECT_NE(f.charset.find('?'), std::string::npos) << name;
    EXPECT_EQ(std::set<char>(f.charset.begin(), f.charset.end()).size(), f.charset.size()) << name;
    for (char c : used) {
      if (uint8_t(c) < 0x20) continue;
      EXPECT_NE(f.charset.find(c), std::string::npos) << name << " lacks byte " << int(uint8_t(c));
    }
    for (size_t i = 0; i < f.charset.size(); ++i) {
      const ItfGlyph& g = f.glyphs[i];
      ASSERT_GT(g.w, 0) << name << " glyph " << i;
      ASSERT_GT(g.h, 0) << name << " glyph " << i;
      ASSERT_LE(g.x + g.w, pic.w) << name << " glyph " << i;
      ASSERT_LE(g.y + g.h, pic.h) << name << " glyph " << i;
      EXPECT_EQ(g.rotated, 0) << name;
      EXPECT_GE(g.yOffset, -4) << name;
      EXPECT_LE(g.yOffset + g.h, f.lineHeight + 4) << name;
      int ink = 0;
      for (int y = g.y; y < g.y + g.h; ++y)
        for (int x = g.x; x < g.x + g.w; ++x) ink += (pic.At(x, y) >> 24) > 0;
      if (f.charset[i] == ' ') {
        EXPECT_EQ(ink, 0) << name;
      } else if (std::isalnum(uint8_t(f.charset[i]))) {
        EXPECT_GT(ink, 3) << name << " glyph '" << f.charset[i] << "' is empty";
      }
    }
  }
}

TEST(Datagen, GalleryScrollBarDescriptor) {
  std::string text = ReadFile(GeneratedData() + "/Textures/Artefacts_Controls.dscr");
  for (const std::string& l : Lines(text)) EXPECT_TRUE(l.empty() || l.back() != ' ') << "trailing blank: " << l;
  Dscr ds = ParseDscr(text);
  Tga pic = LoadTga(GeneratedData() + "/Textures/Artefacts_Controls.tga");
  EXPECT_EQ(ds.texW, pic.w);
  EXPECT_EQ(ds.texH, pic.h);
  ASSERT_GE(ds.rects.size(), 7u);
  for (size_t i = 0; i < ds.rects.size(); ++i) {
    const auto& r = ds.rects[i];  // X Y W H DX DY
    EXPECT_LE(r[0] + r[2], ds.texW) << "rect " << i + 1;
    EXPECT_LE(r[1] + r[3], ds.texH) << "rect " << i + 1;
  }
  // both arrows lie outside the track box (x 766, y 92..502), or a press on them would start a drag
  for (size_t i = 0; i < 6; ++i) {
    const auto& r = ds.rects[i];
    EXPECT_TRUE(r[5] + r[3] <= 92 || r[5] >= 503) << "arrow rect " << i + 1;
    EXPECT_EQ(r[4], 766);
  }
  EXPECT_EQ(ds.rects[6][2], 21);  // the thumb fills the track's width
}

TEST(Datagen, ArtefactPiecesMatchTheirMask) {
  const std::string& d = GeneratedData();
  std::vector<std::string> countries = CountryNames(d);
  ASSERT_EQ(countries.size(), 8u);
  for (size_t c = 0; c < countries.size(); ++c) {
    std::string dir = d + "/Textures/Arts/" + countries[c] + "/";
    Tga norm = LoadTga(dir + "Norm.tga"), split = LoadTga(dir + "Split.tga"), shad = LoadTga(dir + "Shad.tga"),
        mask = LoadTga(dir + "Mask.tga");
    for (const Tga* t : {&split, &shad, &mask}) {
      EXPECT_EQ(t->w, norm.w) << dir;
      EXPECT_EQ(t->h, norm.h) << dir;
    }
    // the broken form belongs to the third country alone
    EXPECT_EQ(fs::exists(dir + "Broken.tga"), c == 2) << dir;
    std::vector<std::pair<int, uint32_t>> colours = ParseColors(ReadFile(dir + "!Colors.txt"));
    // the levels of the country collect exactly the artefact's pieces
    ASSERT_EQ(int(colours.size()), LargestPiece(d, countries[c])) << dir;
    ASSERT_LE(colours.size(), 64u);
    std::map<uint32_t, std::array<int, 4>> box;  // colour -> x1 y1 x2 y2
    for (size_t i = 0; i < colours.size(); ++i) {
      EXPECT_EQ(colours[i].first, int(i) + 1) << dir << " entries must be numbered 1..Count";
      EXPECT_TRUE(box.emplace(colours[i].second, std::array<int, 4>{9999, 9999, -1, -1}).second) << "repeated colour";
    }
    for (int y = 0; y < mask.h; ++y)
      for (int x = 0; x < mask.w; ++x) {
        uint32_t p = mask.At(x, y);
        if ((p >> 24) == 0) continue;
        auto it = box.find(p & 0xFFFFFF);
        ASSERT_NE(it, box.end()) << dir << " mask pixel " << x << "," << y << " has no piece";
        auto& b = it->second;
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
      }
    for (const auto& [colour, b] : box) {
      ASSERT_GE(b[2], 0) << dir << " a piece has no pixel";
      // a piece is about a board cell; with the 11-px glow brush it stays inside 256 px
      EXPECT_LE(b[2] - b[0] + 1, 120) << dir;
      EXPECT_LE(b[3] - b[1] + 1, 120) << dir;
    }
  }
}

TEST(Datagen, EveryBuilderListEntryCanBeMade) {
  const std::string& d = GeneratedData();
  int entries = 0;
  for (const std::string& l : Lines(ReadFile(d + "/Textures/tga2jpgANDmask.txt"))) {
    if (IsComment(l)) continue;
    std::vector<std::string> w = Words(l);
    ASSERT_GE(w.size(), 2u) << l;
    ++entries;
    std::string name = w[1];
    for (char& c : name)
      if (c == '\\') c = '/';
    std::string base = d + "/Textures/" + name.substr(0, name.rfind('.'));
    bool tga = fs::exists(base + ".tga"), jpg = fs::exists(base + ".jpg");
    EXPECT_TRUE(tga || jpg) << l;
    // a colour picture with an alpha companion: both JPEGs are of one size
    EXPECT_FALSE(tga && jpg) << l << ": a shipped TGA would keep the builder from using the JPEG";
    EXPECT_NE(JpegSize(base + ".jpg").first, 0) << l;
    bool alpha = fs::exists(base + "_Alpha.jpg");
    EXPECT_EQ(alpha, w[0] == "pair") << l;
    if (alpha) {
      EXPECT_EQ(JpegSize(base + ".jpg"), JpegSize(base + "_Alpha.jpg")) << l;
    }
  }
  EXPECT_GT(entries, 0);
  // the builder's own background: the TGA or the JPEG it is made from
  EXPECT_TRUE(fs::exists(d + "/Textures/ResCreator/Background.tga") ||
              fs::exists(d + "/Textures/ResCreator/Background.jpg"));
}

// Rows that the layout leaves a font: the welcome line above the player's name (rows 18..36) and
// a player slot's name above the next slot's highlight (19 px from the name's top); every glyph's
// ink lies inside the font's line.
TEST(Datagen, FontsOfTightRowsFitTheirRow) {
  const struct {
    const char* font;
    int row;
  } cases[] = {{"Welcome", 19}, {"PlayerFont_Yellow", 19}, {"PlayerFont_Gray", 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    const std::string base = GeneratedData() + "/Fonts/" + c.font;
    Itf f;
    std::string why;
    ASSERT_TRUE(ParseItf(ReadFile(base + ".itf"), f, why)) << why;
    EXPECT_LE(f.lineHeight, c.row);
    const Tga pic = LoadTga(base + ".tga");
    int above = 0, below = 0;
    for (const ItfGlyph& g : f.glyphs)
      for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
          if ((pic.At(g.x + x, g.y + y) >> 24) == 0) continue;
          above += g.yOffset + y < 0;
          below += g.yOffset + y >= f.lineHeight;
        }
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 0);
  }
}

// The instructions' "do not show again" box is printed on the panel; from the main menu the plain
// patch Rect2, laid at (27, 556), hides it, so the box lies inside the patch, and the patch is the
// bare panel that continues the panel around it.
TEST(Datagen, TheInstructionsCheckBoxLiesInsideThePatchThatHidesIt) {
  constexpr int kPatchX = 27, kPatchY = 556;
  const Tga panel = LoadTga(GeneratedData() + "/Textures/Help_Panel.tga");
  const Tga patch = LoadTga(GeneratedData() + "/Textures/Help/Rect2.tga");
  auto gold = [](uint32_t p) {
    const int r = p >> 16 & 255, b = p & 255;
    return r > 90 && r > b + 50;
  };
  auto inPatch = [&](int x, int y) { return x >= kPatchX && y >= kPatchY && x < kPatchX + patch.w && y < kPatchY + patch.h; };
  int inside = 0, outside = 0;
  // below row 575, left of the patch, runs the frame's rounded corner
  for (int y = 540; y <= 582; ++y)
    for (int x = 18; x <= 80; ++x) {
      if (!gold(panel.At(x, y)) || (x < kPatchX && y > 575)) continue;
      (inPatch(x, y) ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 60) << "the box's outline";
  EXPECT_EQ(outside, 0);
  int patchGold = 0, differ = 0;
  for (int y = 0; y < patch.h; ++y)
    for (int x = 0; x < patch.w; ++x) {
      patchGold += gold(patch.At(x, y)) && kPatchY + y < 583;  // the frame line runs along the patch's foot
      differ += kPatchX + x > 60 && patch.At(x, y) != panel.At(kPatchX + x, kPatchY + y);
    }
  EXPECT_EQ(patchGold, 0);
  EXPECT_EQ(differ, 0);
}
