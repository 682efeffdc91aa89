/*
 * Turns a level map file into the level's settings and the cells of the board grid. Key lines are
 * read in file order into working copies of the caller's info and grid, and a field line pulls in
 * its raw rows, which are decoded cell by cell. Order matters inside the file: the colour count
 * limits the colour list, and random chips are drawn from the colours read so far. The copies are
 * handed back once the checks have passed.
 */
#include "game/uLevelMap.h"

#include <set>
#include <vector>

#include "core/uErrorLog.h"
#include "core/uPaths.h"
#include "core/uUtils.h"
#include "game/uCountries.h"

namespace selv {

namespace {

constexpr int kMaxLineDraws = 32;

// The short field rows named so far, by real path and row: a level is read several times as it
// starts (the check, the art picture, the board's passes), and each row is named once a session.
std::set<std::pair<std::string, int32_t>>& NamedShortRows() {
  static std::set<std::pair<std::string, int32_t>> named;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the rows already named in the log
  return named;
}

// One object serves one read. It holds path, info and grid by reference, so they must outlive Run.
class TMapReader {
 public:
  TMapReader(const std::string& path, TLevelInfo& info, TNetGrid& grid, int32_t style, bool randomFill)
      : path_(path), info_(info), grid_(grid), style_(style), randomFill_(randomFill) {}

  bool Run() {
    std::vector<std::string> lines;
    if (!FileExists(path_) || !ReadTextLines(path_, lines)) return ReadRefused(path_) ? false : Refuse("File not found");
    bool hadField = false;
    size_t i = 0;
    std::string key, rest;
    while (NextKeyLine(lines, i, key, rest)) {
      const std::string value = TrimSpaces(rest);
      if (key == "Time") {
        wi_.Time = ValInt(value);
      } else if (key == "ColorCount") {
        const int32_t n = ValInt(value);
        if (n < 0 || n > kMaxLevelColors) return Refuse("Bad colour count " + IntToText(n));
        wi_.ColorCount = n;
      } else if (key == "Colors") {
        std::string words = value, word;
        // Takes as many words as the colour count known at this point, so the count has to stand
        // above the list; without it the count passed in by the caller applies.
        for (int32_t k = 1; k <= wi_.ColorCount; ++k) {
          SplitFirst(words, ' ', word);
          wi_.Colors[k] = ValInt(word);
        }
      } else if (key == "Field") {
        // Lower case lets "6X4" pass, and a second x ends the height: "6X4x9" gives width 6 and
        // height 4.
        std::string v = LowerCase1251(value);
        const size_t x1 = v.find('x');
        const std::string ws = v.substr(0, x1);
        std::string hs;
        if (x1 != std::string::npos) {
          const size_t x2 = v.find('x', x1 + 1);
          hs = v.substr(x1 + 1, x2 == std::string::npos ? std::string::npos : x2 - x1 - 1);
        }
        const int32_t w = ValInt(ws), h = ValInt(hs);
        if (w < 1 || w > kGridSize || h < 1 || h > kGridSize)
          return Refuse("Bad field size " + IntToText(w) + "x" + IntToText(h));
        wi_.Width = w;
        wi_.Height = h;
        hadField = true;
        for (int32_t row = 1; row <= h; ++row) {
          if (i >= lines.size()) return Refuse("File ends in the field rows");
          const std::string& text = lines[i++];
          // With w = 6 a full row has 24 characters. The length test comes first, so only short
          // rows enter the set, and emplace reports true just the first time.
          if (text.size() < 4 * static_cast<size_t>(w) && NamedShortRows().emplace(ResolvePath(path_), row).second)
            LogLine("uLevelMap.ReadMapFile: Short field row " + IntToText(row) + " in \"" + path_ + "\"");
          for (int32_t col = 1; col <= w; ++col) {
            // Column 3 starts at character 8. A cell cut off in the middle is decoded from what is
            // left of it.
            const size_t at = 4 * static_cast<size_t>(col - 1);
            DecodeMapCell(col, row, at < text.size() ? text.substr(at, 4) : std::string());
          }
        }
      }
    }
    // These checks wait for the end of the file, since a later line can still replace an earlier
    // value.
    if (!hadField) return Refuse("No field");
    if (!ColorsInRange()) return Refuse("Bad colour list");
    if (!cellError_.empty()) return Refuse(cellError_);
    // No time to play: the level would be lost at its first tick.
    if (wi_.Time < 1) return Refuse("Bad time " + IntToText(wi_.Time));
    info_ = wi_;
    grid_ = wg_;
    return true;
  }

 private:
  bool Refuse(const std::string& what) {
    LogLine("uLevelMap.ReadMapFile: " + what + " in \"" + path_ + "\"");
    return false;
  }

  bool ColorsInRange() const {
    if (wi_.ColorCount < 1) return false;
    for (int32_t k = 1; k <= wi_.ColorCount; ++k)
      if (wi_.Colors[k] < 1 || wi_.Colors[k] > kMaxChipColor) return false;
    return true;
  }

  bool MakesLine(int32_t col, int32_t row) const {
    int32_t weight;
    return GridHasLine(wg_, wi_.Width, wi_.Height, wg_, col, row, weight);
  }

  // A random colour of the level that makes no line at the cell; after kMaxLineDraws draws the
  // first listed colour without a line, else the last draw.
  void FillRandomColor(TNetCell& cell, int32_t col, int32_t row) {
    // Set before the first draw: cell lies in wg_, and MakesLine looks at the grid itself.
    cell.Kind = CellChip;
    for (int draw = 0; draw < kMaxLineDraws; ++draw) {
      cell.Value = PickRandomColor(wi_, 0);
      if (!MakesLine(col, row)) return;
    }
    const int32_t last = cell.Value;
    for (int32_t k = 1; k <= wi_.ColorCount && k <= kMaxLevelColors; ++k) {
      cell.Value = wi_.Colors[k];
      if (!MakesLine(col, row)) return;
    }
    cell.Value = last;
  }

  void DecodeMapCell(int32_t col, int32_t row, const std::string& text) {
    TNetCell& cell = wg_.At(col, row);
    const int32_t number = text.size() > 1 ? ValInt(text.substr(1, 3)) : 0;
    TCellKind kind = CellVoid;
    int32_t lock = 0;
    bool randomChip = false;
    // A blank letter is a chip but a missing one is a void, so trimming trailing spaces from a
    // field row would change the board.
    switch (text.empty() ? '\0' : text[0]) {
      case ' ':
      case 'C':
      case 'c': kind = CellChip; randomChip = randomFill_; break;
      case 'X': kind = CellChip; lock = 2; break;
      case 'x': kind = CellChip; lock = 1; break;
      case 'A':
      case 'a': kind = CellArt; break;
      case 'B':
      case 'b': kind = CellBonus; break;
      case 'W':
      case 'w': kind = CellWall; break;
      default: kind = CellVoid; break;
    }
    if (randomChip) {
      FillRandomColor(cell, col, row);
    } else {
      cell.Kind = kind;
      cell.Value = number;
    }
    cell.Lock = lock;
    if (kind != CellWall && style_ >= 0) cell.Style = style_;
    // A bonus takes any number: one that names no kind leaves the board with no flight.
    const bool checked = kind == CellArt || (kind == CellChip && (lock > 0 || randomChip));
    // Decoding goes on after a bad cell; the first one found is kept and named when Run refuses
    // the file.
    if (checked && !CellInRange(cell) && cellError_.empty())
      cellError_ = "Bad value in cell " + IntToText(col) + "," + IntToText(row);
  }

  const std::string& path_;
  TLevelInfo& info_;
  TNetGrid& grid_;
  // The working copies are initialised from info_ and grid_, so they must stay declared below
  // them.
  TLevelInfo wi_ = info_;
  TNetGrid wg_ = grid_;
  int32_t style_;
  bool randomFill_;
  std::string cellError_;
};

}  // namespace

bool ReadMapFile(const std::string& path, TLevelInfo& info, TNetGrid& grid, int32_t style, bool randomFill) {
  return TMapReader(path, info, grid, style, randomFill).Run();
}

bool ReadLevelMap(int32_t level, TLevelInfo& info, TNetGrid& grid, bool randomFill) {
  return ReadMapFile(LevelFileName(level), info, grid, CountryStyle(LevelCountry(level)), randomFill);
}

}  // namespace selv
