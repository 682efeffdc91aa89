// The sample data generator: every file the game asks for, in the format it reads, the same on every run.
#include <gtest/gtest.h>

#include <array>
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

#include "tests/tools/DataFiles.h"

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
    "Textures/ResCreator/Back0.tga", "Textures/MenuBack/SandLight.tga"};

const char* kEmitterNames[] = {
    "@ArtMagic", "@Bubbles1", "@Bubbles2", "@Bubbles3", "@Bubbles5", "@Expl_Paint", "@Expl_Sap", "@Fire", "@Fire2",
    "@Fire3", "@Fire4", "@LitExpl", "@LitExpl2", "@LittleExplosion_Black", "@LittleExplosion_Blue",
    "@LittleExplosion_Brown", "@LittleExplosion_Green", "@LittleExplosion_In", "@LittleExplosion_Purple",
    "@LittleExplosion_Red", "@LittleExplosion_Turq", "@LittleExplosion_White", "@LittleExplosion_Yellow",
    "@MoneyExpl", "@TimeOff"};

}  // namespace

TEST(Datagen, WritesEveryFileTheGameNames) {
  const std::string& d = GeneratedData();
  std::vector<std::string> want(std::begin(kTextureTable), std::end(kTextureTable));
  for (const char* e : kEmitterNames) want.push_back(std::string("Particles/") + e + ".prt");
  for (const char* f : {"Textures/Particles.uv", "Textures/Cursor_1.xcr", "Textures/Cursor_2.xcr",
                        "Textures/Cursor_3.xcr", "Textures/GlaresMask.tga", "Textures/BlurPen.tga",
                        "Textures/Options_Mark.tga"})
    want.push_back(f);
  for (const std::string& rel : want) EXPECT_TRUE(fs::is_regular_file(d + "/" + rel)) << rel;
  // derived by the resource builder, so never shipped
  for (const char* rel : {"Textures/Glares1.tga", "Textures/Glares2.tga"})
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
               {"Textures/GlaresMask.tga", 40, 240},     {"Textures/BlurPen.tga", 11, 11}};
  for (const Case& c : cases) {
    Tga t = LoadTga(GeneratedData() + "/" + c.rel);
    EXPECT_EQ(t.w, c.w) << c.rel;
    EXPECT_EQ(t.h, c.h) << c.rel;
  }
  // the fill of the track bars is cut out of the picture: at least 237 x 13
  Tga track = LoadTga(GeneratedData() + "/Textures/Options_MusicTrack.tga");
  EXPECT_GE(track.w, 237);
  EXPECT_GE(track.h, 13);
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
  EXPECT_LT(secs, 30.0);
  std::map<std::string, std::string> a = ReadTree(GeneratedData()), b = ReadTree(second);
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [rel, bytes] : a) {
    auto it = b.find(rel);
    ASSERT_NE(it, b.end()) << rel;
    EXPECT_TRUE(it->second == bytes) << rel << " differs between runs";
  }
  fs::remove_all(second);
}
