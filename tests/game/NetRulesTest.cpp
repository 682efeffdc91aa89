#include <gtest/gtest.h>

#include <set>

#include "core/uRandom.h"
#include "game/uNet.h"
#include "platform/win/Sys.h"
#include "tests/game/NetTestBoard.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using namespace nettest;

namespace {

std::string Join(const std::vector<std::string>& v, const char* sep = "; ") {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? sep : "") + v[i];
  return s;
}

// The cell part of "burst c,r" lines.
std::string Bursts(const Recorder& rec) {
  std::vector<std::string> cells;
  for (const auto& l : rec.Only("burst ")) cells.push_back(l.substr(6));
  return Join(cells);
}

struct Fixture {
  TNet net;
  Recorder rec;
  explicit Fixture(const std::vector<std::string>& rows, const std::vector<int32_t>& colors = {9}) {
    SetBoard(net, rows, colors);
    net.SetHooks(HooksOf(rec));
  }
  int32_t Chips() const { return *net.Counters().LevelChips; }
};

}  // namespace

TEST(NetRules, LinesAndRemoval) {
  struct Case {
    std::vector<std::string> rows;
    const char* centre;  // heaviest line first met in reading order, "" for none
    int32_t weight;
    const char* after;   // once every line is removed, before any fall
    int32_t chips;       // LevelChips
    const char* bursts;  // destroyed cells in order
    int32_t scoredRun;   // run length of every score call
  } cases[] = {
      {{"1 1 1"}, "1,1", 4, ". . .", 3, "1,1; 2,1; 3,1", 3},
      {{"2 2 2 2 2"}, "1,1", 6, ". . . . .", 5, "1,1; 2,1; 3,1; 4,1; 5,1", 5},
      // a corner counts in both runs: destroyed and scored twice
      {{"1 1 1", "1 2 3", "1 3 2"}, "1,1", 6, ". . . / . 2 3 / . 3 2", 6, "1,1; 2,1; 3,1; 1,1; 1,2; 1,3", 3},
      // the cross centre (weight 6) wins over the earlier (2,1) (weight 4)
      {{"2 1 3", "1 1 1", "3 1 2"}, "2,2", 6, "2 . 3 / . . . / 3 . 2", 6, "1,2; 2,2; 3,2; 2,1; 2,2; 2,3", 3},
      // a locked chip in a run loses one layer and stays
      {{"1 1X 1"}, "1,1", 4, ". 1x .", 3, "1,1; 2,1; 3,1", 3},
      // a locked centre leaves with all its layers
      {{"1x", "1", "1"}, "1,1", 4, ". / . / .", 3, "1,1; 1,2; 1,3", 3},
      {{"1x 1x 1x"}, "1,1", 4, ". 1 1", 3, "1,1; 2,1; 3,1", 3},
      // equal weights: the upper row goes first
      {{"1 1 1", "2 3 2", "4 4 4"}, "1,1", 4, ". . . / 2 3 2 / . . .", 6, "1,1; 2,1; 3,1; 1,3; 2,3; 3,3", 3},
      {{"W 1 1 1 -"}, "2,1", 4, "W . . . -", 3, "2,1; 3,1; 4,1", 3},
      {{"A1 1 1 1 B2"}, "2,1", 4, "A1 . . . B2", 3, "2,1; 3,1; 4,1", 3},
      // walls, voids, holes and items end a run
      {{"1 1 W 1 1"}, "", 0, "1 1 W 1 1", 0, "", 0},
      {{"1 - 1 1"}, "", 0, "1 - 1 1", 0, "", 0},
      {{"1", ".", "1", "1"}, "", 0, "1 / . / 1 / 1", 0, "", 0},
      {{"1 A1 1 1"}, "", 0, "1 A1 1 1", 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(c.rows, " / "));
    Fixture f(c.rows);
    int32_t col = 0, row = 0;
    const int32_t weight = f.net.FindHeaviestLine(col, row);
    EXPECT_EQ(weight, c.weight);
    EXPECT_EQ(weight ? At(col, row) : "", c.centre);
    int32_t guard = 0;
    while (f.net.FindHeaviestLine(col, row) > 0 && ++guard < 10) f.net.RemoveLines(col, row);
    EXPECT_EQ(BoardText(f.net), c.after);
    EXPECT_EQ(f.Chips(), c.chips);
    EXPECT_EQ(Bursts(f.rec), c.bursts);
    const auto scores = f.rec.Only("score ");
    EXPECT_EQ(static_cast<int32_t>(scores.size()), c.chips);
    for (const auto& s : scores) EXPECT_NE(s.find(" run " + std::to_string(c.scoredRun) + " chain 0"), std::string::npos) << s;
  }
}

TEST(NetRules, LineWeights) {
  Fixture f({"2 1 3", "1 1 1", "3 1 2"});
  struct Case {
    int32_t col, row, weight;
    bool line;
  } cases[] = {{2, 1, 4, true}, {1, 2, 4, true}, {2, 2, 6, true}, {1, 1, 0, false}};
  for (const Case& c : cases) {
    int32_t w = -1;
    EXPECT_EQ(f.net.HasLine(f.net.Grid, c.col, c.row, w), c.line);
    EXPECT_EQ(w, c.weight);
  }
  f.net.Grid.At(1, 1) = TNetCell{CellWall};
  int32_t w = -1;
  EXPECT_FALSE(f.net.HasLine(f.net.Grid, 1, 1, w));
  EXPECT_EQ(w, -1);  // not a chip: weight untouched
}

TEST(NetRules, LockLayersLeaveWithShardsAndASample) {
  Fixture f({"1 1X 1x"});
  f.net.RemoveLines(1, 1);
  EXPECT_EQ(BoardText(f.net), ". 1x 1");
  EXPECT_EQ(Join(f.rec.Only("shards ")), "shards 2,1 19,8 -19,-8; shards 2,1 -19,10 19,-10; shards 3,1 19,8 -19,-8");
  EXPECT_EQ(f.rec.Only("sample 7").size(), 2u);
  EXPECT_EQ(Join(f.rec.Only("explode ")), "explode 1,1 colour 1");
}

TEST(NetRules, CascadeCounters) {
  Fixture f({"1 1 1", "2 3 4"});
  f.net.ResolveLines();
  const TNetCounterRefs& k = f.net.Counters();
  EXPECT_EQ(*k.CurrentChain, 1);
  EXPECT_EQ(*k.LevelMaxChain, 1);
  EXPECT_EQ(*k.LevelChains, 1);
  EXPECT_EQ(f.net.AState, NetFall);
  EXPECT_EQ(f.rec.Only("score ").size(), 3u);
  for (const auto& s : f.rec.Only("score ")) EXPECT_NE(s.find("chain 1"), std::string::npos);
  EXPECT_EQ(f.rec.Only("sample 6").size(), 1u);  // a fall within a cascade
  EXPECT_EQ(BoardText(f.net), "9 9 9 / 2 3 4");

  f.net.ResolveLines();  // the new chips made a line: a second step
  EXPECT_EQ(*k.CurrentChain, 2);
  EXPECT_EQ(*k.LevelMaxChain, 2);
  EXPECT_EQ(*k.LevelChains, 2);

  f.net.Grid.At(1, 1).Value = 5;
  f.net.ResolveLines();  // the last step finds nothing and still counts
  EXPECT_EQ(*k.CurrentChain, 3);
  EXPECT_EQ(*k.LevelMaxChain, 3);
  EXPECT_EQ(*k.LevelChains, 2);
  EXPECT_EQ(f.net.AState, NetIdle);
  EXPECT_EQ(f.net.IdleTimer, 600);
}

TEST(NetRules, FallAndRefill) {
  struct Case {
    std::vector<std::string> rows;
    const char* after;
    const char* falls;
  } cases[] = {
      {{"A1", "1", ".", "2"}, "9 / A1 / 1 / 2", "fall 1 2->3; fall 1 1->2; fall 1 0->1 new"},
      // new chips enter from just above the column's first board cell
      {{"-", "-", ".", "1"}, "- / - / 9 / 1", "fall 1 2->3 new"},
      // walls and voids stay in place; what is above them lands on the lowest free cell below
      {{"1", "W", "."}, "9 / W / 1", "fall 1 1->3; fall 1 0->1 new"},
      {{"1", "-", "."}, "9 / - / 1", "fall 1 1->3; fall 1 0->1 new"},
      {{"2", ".", "W", ".", "1"}, "9 / 9 / W / 2 / 1", "fall 1 1->4; fall 1 0->2 new; fall 1 -1->1 new"},
      {{"1 .", ". 2", "3 4"}, "9 9 / 1 2 / 3 4", "fall 1 1->2; fall 1 0->1 new; fall 2 0->1 new"},
      {{"1X", ".", "2"}, "9 / 1X / 2", "fall 1 1->2; fall 1 0->1 new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(c.rows, " / "));
    Fixture f(c.rows);
    f.net.FallAndRefill();
    EXPECT_EQ(BoardText(f.net), c.after);
    EXPECT_EQ(Join(f.rec.Only("fall ")), c.falls);
    EXPECT_EQ(*f.net.Counters().LevelChains, 1);
    EXPECT_EQ(f.net.AState, NetFall);
  }
  // no hole: nothing moves, state and counter unchanged
  Fixture f({"1 2", "2 1"});
  f.net.AState = NetSwap;
  f.net.FallAndRefill();
  EXPECT_EQ(BoardText(f.net), "1 2 / 2 1");
  EXPECT_TRUE(f.rec.Log.empty());
  EXPECT_EQ(f.net.AState, NetSwap);
  EXPECT_EQ(*f.net.Counters().LevelChains, 0);
}

TEST(NetRules, ItemsLeaveThroughTheBottomRowOrAboveAVoid) {
  struct Case {
    std::vector<std::string> rows;
    const char* after;   // after FallAndRefill (collection first)
    const char* events;  // flights and the clock
    int32_t slices, bonuses;
  } cases[] = {
      {{"1", "A5"}, "9 / 1", "art 1,2 5; seconds 5", 1, 0},
      // only the bottom one leaves in this pass; the one above it falls first
      {{"A1", "A2"}, "9 / A1", "art 1,2 2; seconds 5", 1, 0},
      {{"A1 2", "- 3"}, "9 2 / - 3", "art 1,1 1; seconds 5", 1, 0},
      // above a wall an item stays
      {{"A1", "W", "2"}, "A1 / W / 2", "", 0, 0},
      {{"B1"}, "9", "tool 1,1 1", 0, 1},
      {{"B4"}, "9", "tool 1,1 4", 0, 1},
      {{"B5"}, "9", "money 1,1 5", 0, 1},
      {{"B6"}, "9", "xx 1,1 6", 0, 1},
      {{"B7"}, "9", "xx 1,1 7", 0, 1},
      {{"B8"}, "9", "angry 1,1", 0, 1},
      {{"B9"}, "9", "", 0, 1},  // leaves with no flight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(c.rows, " / "));
    Fixture f(c.rows);
    f.net.FallAndRefill();
    EXPECT_EQ(BoardText(f.net), c.after);
    std::vector<std::string> events;
    for (const auto& l : f.rec.Log)
      if (l.rfind("fall", 0) != 0 && l.rfind("sample", 0) != 0) events.push_back(l);
    EXPECT_EQ(Join(events), c.events);
    EXPECT_EQ(*f.net.Counters().LevelSlices, c.slices);
    EXPECT_EQ(*f.net.Counters().LevelBonuses, c.bonuses);
  }
}

TEST(NetRules, AnimationObjectsEndWithTheirCells) {
  Fixture f({"1", "A2", ".", "3"});
  f.rec.Board = &f.net;
  f.net.FallAndRefill();
  ASSERT_EQ(f.rec.Flies.size(), 3u);
  for (int r = 1; r <= 3; ++r) EXPECT_NE(f.net.Grid.At(1, r).Fly, nullptr);
  // a falling item does not leave
  f.net.CollectItems();
  EXPECT_EQ(BoardText(f.net), "9 / 1 / A2 / 3");
  EXPECT_EQ(*f.net.Counters().LevelSlices, 0);

  TFly* top = f.net.Grid.At(1, 1).Fly;
  f.net.ClearCell(1, 1);
  EXPECT_TRUE(top->Dead);
  EXPECT_EQ(f.net.Grid.At(1, 1).Fly, nullptr);
  f.net.ClearFlyers();
  for (TFly* fly : f.rec.Flies) EXPECT_TRUE(fly->Dead);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(f.net.Grid.At(1, r).Fly, nullptr);
}

TEST(NetRules, FindMoves) {
  struct Case {
    std::vector<std::string> rows;
    bool allowItems;
    std::set<std::string> moves;  // "c1,r1-c2,r2"
  } cases[] = {
      {{"1 1 2 1"}, false, {"3,1-4,1"}},
      {{"1 1 A1 1"}, false, {}},
      {{"1 1 A1 1"}, true, {"3,1-4,1"}},
      {{"1 1 2x 1"}, false, {}},         // a locked chip never moves
      {{"1 1x 2 1"}, false, {"3,1-4,1"}},  // but it counts in a line
      {{"1 1 W 1"}, true, {}},
      {{"1 1 - 1"}, true, {}},
      {{"1 2 1", "2 1 2", "3 3 1"}, true, {"2,1-2,2", "2,2-3,2"}},
      {{"1 2 3", "2 3 1", "3 1 2"}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(c.rows, " / ") + (c.allowItems ? " items" : ""));
    Fixture f(c.rows);
    std::set<std::string> picked;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SetRandSeed(seed);
      int32_t c1 = -7, r1 = -7, c2 = -7, r2 = -7;
      const int32_t n = f.net.FindMoves(c.allowItems, c1, r1, c2, r2);
      EXPECT_EQ(n, static_cast<int32_t>(c.moves.size()));
      if (n == 0) {
        EXPECT_EQ(c1 + r1 + c2 + r2, -28);  // outputs untouched
      } else {
        picked.insert(At(c1, r1) + "-" + At(c2, r2));
      }
    }
    EXPECT_EQ(picked, c.moves);
    std::vector<std::string> listed;
    for (const TNetMove& m : f.net.Moves(c.allowItems)) listed.push_back(At(m.Col1, m.Row1) + "-" + At(m.Col2, m.Row2));
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), c.moves);
    EXPECT_EQ(listed.size(), c.moves.size());
  }
}

TEST(NetRules, FindMovesCountsAtMostAThousand) {
  auto checkerboard = [](int n) {
    std::vector<std::string> rows;
    for (int r = 0; r < n; ++r) {
      std::string s;
      for (int c = 0; c < n; ++c) s += (c ? " " : "") + std::string((r + c) % 2 ? "2" : "1");
      rows.push_back(s);
    }
    return rows;
  };
  // every swap away from the first and last row (or column) completes a line across it
  struct Case {
    int size, moves;
  } cases[] = {{3, 4}, {5, 24}, {23, 2 * 21 * 22}, {32, 1000}};
  for (const Case& c : cases) {
    Fixture f(checkerboard(c.size));
    TNetMove m;
    EXPECT_EQ(f.net.FindMoves(false, m), c.moves) << c.size;
    EXPECT_EQ(f.net.Moves(false).size(), static_cast<size_t>(c.moves)) << c.size;
  }
}

TEST(NetRules, BlowRandomChips) {
  struct Case {
    std::vector<std::string> rows;
    int32_t chips;
    const char* after;  // "" when random
  } cases[] = {
      {{"1 2 3", "2 3 1", "3 1 2"}, 3, ""},
      {{"1 W", "W W"}, 1, "9 W / W W"},     // the picking stops with the last chip
      {{"1X W", "W W"}, 3, "9 W / W W"},    // a locked chip is hit again and again
      {{"W A1", "W W"}, 0, "W A1 / W W"},   // no chip: no pick, no hang
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(c.rows, " / "));
    for (uint32_t seed : {1u, 2u, 3u}) {
      SetRandSeed(seed);
      Fixture f(c.rows);
      f.net.BlowRandomChips();
      EXPECT_EQ(f.Chips(), c.chips);
      EXPECT_TRUE(f.rec.Only("score").empty());
      if (*c.after) {
        EXPECT_EQ(BoardText(f.net), c.after);
      }
      for (int col = 1; col <= f.net.W(); ++col)
        for (int row = 1; row <= f.net.H(); ++row) EXPECT_NE(f.net.Grid.At(col, row).Kind, CellEmpty);
      if (c.chips) {
        EXPECT_EQ(f.net.AState, NetFall);
      }
    }
  }
}

TEST(NetRules, SetAState) {
  testsupport::TempDataDir d;
  struct Case {
    int32_t state;
    float speed;
    const char* sample;
  } cases[] = {{NetIdle, 0, ""},           {NetSwap, 1.0f / 15, "sample 13"}, {NetInvalidSwap, 1.0f / 30, "sample 8"},
               {NetFall, 1.0f / 40, "sample 5"}, {NetSap, 1.0f / 90, ""},        {NetPaint, 1.0f / 120, "sample 30"},
               {NetDragReturn, 0.1f, ""},  {NetFrozen, 0, ""}};
  for (const Case& c : cases) {
    Fixture f({"1"});
    f.net.Progress = 0.25f;
    f.net.SetAState(c.state);
    EXPECT_EQ(f.net.AState, c.state);
    EXPECT_FLOAT_EQ(f.net.Speed, c.speed);
    EXPECT_EQ(f.net.Progress, 1);
    EXPECT_EQ(Join(f.rec.Log), c.sample);
  }
  // the line goes to the log and the debug channel; without a viewer a box says so
  int boxes = 0;
  plat::SetMessageBoxHook([&](const std::string&, const std::string&, plat::BoxIcon) {
    ++boxes;
    return plat::BoxAnswer::Ok;
  });
  setenv("SELV_VIEWER_SOCKET", (d.Path() + "/none.sock").c_str(), 1);
  Fixture f({"1"});
  f.net.SetAState(NetSap);
  f.net.SetAState(8);
  testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
  plat::SetMessageBoxHook(nullptr);
  EXPECT_EQ(f.net.AState, NetSap);
  EXPECT_NE(d.Read("Error.log").find("TNet.SetAState: Invalid State"), std::string::npos);
}

TEST(NetRules, SavedBoardRoundTrip) {
  testsupport::TempDataDir d;
  Fixture f({"1 2X A4", "W - B8"});
  TGridImage image;
  f.net.SaveBoard(image);
  TNet other;
  SetBoard(other, {"1 1 1", "1 1 1"});
  ASSERT_TRUE(other.ResumeBoard(image));
  EXPECT_EQ(BoardText(other), "1 2X A4 / W - B8");
  // A bonus of any value resumes; a chip colour the sheet does not hold is refused.
  image[CellImageOffset(3, 2) + 4] = 40;
  ASSERT_TRUE(other.ResumeBoard(image));
  EXPECT_EQ(BoardText(other), "1 2X A4 / W - B40");
  EXPECT_FALSE(d.Exists("Error.log"));
  image[CellImageOffset(1, 1) + 4] = 40;
  EXPECT_FALSE(other.ResumeBoard(image));
  EXPECT_EQ(BoardText(other), "1 2X A4 / W - B40");
  EXPECT_NE(d.Read("Error.log").find("TNet.ResumeBoard: Bad saved board"), std::string::npos);
}

TEST(NetRules, CountersCanLiveElsewhere) {
  int32_t chips = 10, chains = 0, maxChain = 0, current = 0;
  Fixture f({"1 1 1", "2 3 4"});
  f.net.BindCounters(TNetCounterRefs{&chips, &chains, &maxChain, &current, nullptr, nullptr});
  f.net.ResolveLines();
  EXPECT_EQ(chips, 13);
  EXPECT_EQ(chains, 1);
  EXPECT_EQ(maxChain, 1);
  EXPECT_EQ(current, 1);
  f.net.ResetLevelCounters();
  EXPECT_EQ(chips, 0);
  EXPECT_EQ(current, 0);
}
