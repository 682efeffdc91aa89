#pragma once
// Small hand-made boards for the board rules.
//
// A board is written row by row from the top, cells separated by blanks:
//   1..12 chip colour, 1x / 1X the chip with one / two lock layers, A5 art piece 5, B9 bonus 9,
//   W wall, . hole, - void.
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/uRandom.h"
#include "game/uNet.h"

namespace nettest {

using namespace selv;

inline TNetCell ParseCell(const std::string& t) {
  TNetCell c;
  c.Style = 1;
  if (t == "W") {
    c.Kind = CellWall;
    c.Style = 0;
  } else if (t == ".") {
    c.Kind = CellEmpty;
  } else if (t == "-") {
    c.Kind = CellVoid;
  } else if (t[0] == 'A' || t[0] == 'B') {
    c.Kind = t[0] == 'A' ? CellArt : CellBonus;
    c.Value = std::stoi(t.substr(1));
  } else {
    c.Kind = CellChip;
    c.Value = std::stoi(t);
    if (t.back() == 'x') c.Lock = 1;
    if (t.back() == 'X') c.Lock = 2;
  }
  return c;
}

inline std::string CellText(const TNetCell& c) {
  switch (c.Kind) {
    case CellWall: return "W";
    case CellEmpty: return ".";
    case CellVoid: return "-";
    case CellArt: return "A" + std::to_string(c.Value);
    case CellBonus: return "B" + std::to_string(c.Value);
    default: return std::to_string(c.Value) + (c.Lock == 1 ? "x" : c.Lock == 2 ? "X" : "");
  }
}

// Rows from the top; refill colours default to 9 alone, so that new chips are known.
inline void SetBoard(TNet& net, const std::vector<std::string>& rows, const std::vector<int32_t>& colors = {9}) {
  TLevelInfo& info = net.Info();
  info = TLevelInfo{};
  info.Height = static_cast<int32_t>(rows.size());
  info.ColorCount = static_cast<int32_t>(colors.size());
  for (size_t i = 0; i < colors.size(); ++i) info.Colors[i + 1] = colors[i];
  net.Grid = TNetGrid{};
  for (int32_t r = 1; r <= info.Height; ++r) {
    std::istringstream in(rows[static_cast<size_t>(r - 1)]);
    std::string t;
    int32_t c = 0;
    while (in >> t) net.Grid.At(++c, r) = ParseCell(t);
    if (c > info.Width) info.Width = c;
  }
}

// "r1 / r2 / ..."
inline std::string BoardText(const TNet& net) {
  std::string s;
  for (int32_t r = 1; r <= net.H(); ++r) {
    if (r > 1) s += " / ";
    for (int32_t c = 1; c <= net.W(); ++c) s += (c > 1 ? " " : "") + CellText(net.Grid.At(c, r));
  }
  return s;
}

inline std::string At(int32_t c, int32_t r) { return std::to_string(c) + "," + std::to_string(r); }

// Every hook of the board that t implements goes to t; the others keep their defaults.
template <class T>
TNetHooks HooksOf(T& t) {
  TNetHooks h;
  if constexpr (std::is_base_of_v<TNetSound, T>) h.Sound = &t;
  if constexpr (std::is_base_of_v<TNetScoring, T>) h.Scoring = &t;
  if constexpr (std::is_base_of_v<TNetEffects, T>) h.Effects = &t;
  if constexpr (std::is_base_of_v<TNetAnimations, T>) h.Animations = &t;
  if constexpr (std::is_base_of_v<TNetFlights, T>) h.Flights = &t;
  if constexpr (std::is_base_of_v<TNetSprites, T>) h.Sprites = &t;
  if constexpr (std::is_base_of_v<TNetSlices, T>) h.Slices = &t;
  if constexpr (std::is_base_of_v<TNetFrames, T>) h.Frames = &t;
  if constexpr (std::is_base_of_v<TNetHints, T>) h.Hints = &t;
  if constexpr (std::is_base_of_v<TNetTools, T>) h.Tools = &t;
  if constexpr (std::is_base_of_v<TNetLevel, T>) h.Level = &t;
  return h;
}

// Records the side effects of the rules (sounds, score and clock, particles, falls, collection
// flights) as lines of text, in call order.
class Recorder : public TNetSound, public TNetScoring, public TNetEffects, public TNetAnimations, public TNetFlights {
 public:
  std::vector<std::string> Log;
  TNet* Board = nullptr;  // when set, falling chips get real animation objects, children of the board
  std::vector<TFly*> Flies;

  void AddMatchScore(int32_t col, int32_t row, int32_t run, int32_t chain) override {
    Log.push_back("score " + At(col, row) + " run " + std::to_string(run) + " chain " + std::to_string(chain));
  }
  void AddSeconds(int32_t s) override { Log.push_back("seconds " + std::to_string(s)); }
  void ChipBurst(int32_t col, int32_t row) override { Log.push_back("burst " + At(col, row)); }
  void ChipExplosion(int32_t col, int32_t row, int32_t colour) override {
    Log.push_back("explode " + At(col, row) + " colour " + std::to_string(colour));
  }
  void LockShards(int32_t col, int32_t row, float x1, float y1, float x2, float y2) override {
    std::ostringstream o;
    o << "shards " << At(col, row) << " " << x1 << "," << y1 << " " << x2 << "," << y2;
    Log.push_back(o.str());
  }
  void PlaySample(TSample s) override { Log.push_back("sample " + std::to_string(SampleIndex(s))); }
  TFly* AddFallChip(int32_t col, int32_t from, int32_t to, bool above) override {
    Log.push_back("fall " + std::to_string(col) + " " + std::to_string(from) + "->" + std::to_string(to) +
                  (above ? " new" : ""));
    if (!Board) return nullptr;
    TFly* f = Make<TFly>(*Board);
    Flies.push_back(f);
    return f;
  }
  void AddFallenArt(int32_t col, int32_t row, TCellKind, int32_t v) override {
    Log.push_back("art " + At(col, row) + " " + std::to_string(v));
  }
  void AddFallenVisBonus(int32_t col, int32_t row, TCellKind, int32_t v) override {
    Log.push_back("tool " + At(col, row) + " " + std::to_string(v));
  }
  void AddFallenBonusMoney(int32_t col, int32_t row, TCellKind, int32_t v) override {
    Log.push_back("money " + At(col, row) + " " + std::to_string(v));
  }
  void AddFallenBonusXX(int32_t col, int32_t row, TCellKind, int32_t v) override {
    Log.push_back("xx " + At(col, row) + " " + std::to_string(v));
  }
  void AddFallenBonusAngryChip(int32_t col, int32_t row) override { Log.push_back("angry " + At(col, row)); }

  // Lines that start with prefix.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> r;
    for (const auto& l : Log)
      if (l.rfind(prefix, 0) == 0) r.push_back(l);
    return r;
  }
};

}  // namespace nettest

namespace nettest {

// The cascade after a removal, without animations: each fall step resolves the lines and
// refills until a refill finds no hole; then the chain counter goes back to 0.
inline void RunCascade(TNet& net) {
  for (int guard = 0; net.AState == NetFall && guard < 10000; ++guard) net.ResolveLines();
  if (net.AState == NetIdle) *net.Counters().CurrentChain = 0;
}

// A valid swap played to its end: the two cells exchange Kind and Value, the lines through them
// go, the board falls and refills, items leave, and the cascade runs out.
inline void PlaySwap(TNet& net, const TNetMove& m) {
  TNetCell& a = net.Grid.At(m.Col1, m.Row1);
  TNetCell& b = net.Grid.At(m.Col2, m.Row2);
  std::swap(a.Kind, b.Kind);
  std::swap(a.Value, b.Value);
  net.SetAState(NetSwap);
  net.RemoveLines(m.Col1, m.Row1);
  net.RemoveLines(m.Col2, m.Row2);
  net.FallAndRefill();
  net.CollectItems();
  if (net.AState == NetSwap) net.SetAState(NetIdle);
  RunCascade(net);
}

// One move of a player who takes any possible move, or the remedy when none is left.
inline void PlayAnyMove(TNet& net) {
  TNetMove m;
  if (net.FindMoves(true, m) > 0) {
    PlaySwap(net, m);
  } else {
    net.BlowRandomChips();
    RunCascade(net);
  }
}

// A player who brings things down: of all possible moves one of the lowest on the board (random
// among equals), or the remedy when none is left.
inline void PlayLowMove(TNet& net) {
  std::vector<TNetMove> best;
  int32_t bestRow = 0;
  auto movable = [&](int32_t c, int32_t r) {
    const TNetCell& x = net.Grid.At(c, r);
    return net.IsCell(c, r) && ((x.Kind == CellChip && x.Lock == 0) || x.Kind == CellArt || x.Kind == CellBonus);
  };
  TNetGrid copy = net.Grid;
  for (int32_t r = 1; r <= net.H(); ++r)
    for (int32_t c = 1; c <= net.W(); ++c) {
      const int32_t next[2][2] = {{c + 1, r}, {c, r + 1}};
      for (const auto& n : next) {
        if (!movable(c, r) || !movable(n[0], n[1])) continue;
        std::swap(copy.At(c, r), copy.At(n[0], n[1]));
        int32_t w;
        const bool line = net.HasLine(copy, c, r, w) || net.HasLine(copy, n[0], n[1], w);
        std::swap(copy.At(c, r), copy.At(n[0], n[1]));
        if (!line) continue;
        if (n[1] > bestRow) {
          best.clear();
          bestRow = n[1];
        }
        if (n[1] == bestRow) best.push_back(TNetMove{c, r, n[0], n[1]});
      }
    }
  if (best.empty()) {
    net.BlowRandomChips();
    RunCascade(net);
  } else {
    PlaySwap(net, best[static_cast<size_t>(Random(static_cast<int32_t>(best.size())))]);
  }
}

}  // namespace nettest
