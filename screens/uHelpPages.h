#pragma once
#include <cstdint>
#include <string>

#include "core/uCurrent.h"
#include "core/uStater.h"
#include "core/uUtils.h"
#include "render/uSplines.h"

// The four animated pages of the instructions screen: a mini board of chips, a cursor sprite on a
// spline, particle bursts, a line of text and a black cover that fades the page in. Pages 1 to 3
// loop a scripted move; page 4 shows the bonuses. In the first pass each page starts the next.
namespace selv {

class TGamePartMaster;
class TParticles;
class TTexLabelEx;
class TTexRect;
class TTexRect256;

constexpr int32_t kHelpColumns = 5, kHelpRows = 3;

// The mini board's look: a chip list the page refills, and the centres of its 40-pixel cells.
class THelpBoard {
 public:
  virtual ~THelpBoard() = default;
  virtual void ClearChips() = 0;
  // colour is a chip colour (the sprite of the chip sheet); x, y in world units.
  virtual void AddChip(int32_t colour, float x, float y, float alpha) = 0;
  // World units; rows beyond the board count on below it.
  virtual TFloatPoint CenterOf(int32_t col, int32_t row) const = 0;
};

struct THelpCell {
  uint8_t Present = 0;
  int32_t Colour = 0;
  float X = 0, Y = 0;  // world units, where the chip is drawn
};

// States of the pages.
enum : int32_t {
  hsIdle = 1,
  hsCursorMove = 2,
  hsAction1 = 3,
  hsAction2 = 4,
  hsSliceFall = 5,
  hsFadeIn = 6,
  hsPause = 7,
  hsShow = 8,
  hsStartDelay = 9,
  hsBoardFadeOut = 10,
  hsBoardFadeIn = 11,
};

struct THelpPageGeometry {
  int32_t X, Y, Width, Height;  // pixels
  int32_t CursorX, CursorY;     // where the cursor starts, pixels
  int32_t BoardDX, BoardDY;     // the board's corner from the page's, pixels
};

class TCustomHelpWin : public TStater {
 public:
  TTexLabelEx* PageText = nullptr;
  TTexRect256* Cover = nullptr;
  THelpBoard* Board = nullptr;
  TTexRect* Cursor = nullptr;
  TGamePartMaster* PartMaster = nullptr;
  float BoardAlpha = 1;
  int32_t CursorX = 0, CursorY = 0;
  THelpCell Cells[kHelpColumns][kHelpRows];
  TSplinePath Path;
  THelpPageGeometry Geometry;

  TCustomHelpWin(const THelpPageGeometry& g, const std::string& text);

  THelpCell& Cell(int32_t col, int32_t row) { return Cells[col - 1][row - 1]; }
  const THelpCell& Cell(int32_t col, int32_t row) const { return Cells[col - 1][row - 1]; }

  virtual void Restart();
  virtual void SetupBoard() {}
  virtual void ResetCursor();
  virtual void RedrawBoard();
  virtual void SetBoardAlpha(float a);
  virtual void IdleState(TStateEvent) {}
  virtual void FadeInState(TStateEvent e);
  virtual void CursorMoveState(TStateEvent e);
  virtual void Action1State(TStateEvent) {}
  virtual void Action2State(TStateEvent) {}
  virtual void PauseState(TStateEvent e);
  virtual void BoardFadeOutState(TStateEvent e);
  virtual void BoardFadeInState(TStateEvent e);

  // The cursor sprite's centre, world units.
  TFloatPoint CursorPos() const;
  void SetCursorPos(const TFloatPoint& p);

 protected:
  // 7 cursor-path points in pixels, 50 samples per segment.
  void BuildCursorPath(const TFloatPoint (&pixels)[7]);
  // Sample base + k of the cursor path, k = (1 - Progress) x 99 to the nearest integer.
  TFloatPoint ActionSample(int32_t base) const;
  // At the end of a pause: the next page starts its loop while page 4 has not yet faded in.
  void StartNextPage(TCustomHelpWin* next);
};

// A page with a scripted move: a drag of one chip onto its neighbour, a burst and the fall.
struct THelpScript {
  int32_t Layout[kHelpRows][kHelpColumns];  // colours by row then column; 0 no cell, -1 the art piece
  int32_t DragCol, DragRow, TargetCol, TargetRow;
  int32_t BurstCount;
  int32_t Bursts[5][2];  // (col, row)
  // Columns refilled after the burst: the column, its colours top to bottom and the fall in pixels.
  int32_t RefillCount;
  struct {
    int32_t Col;
    int32_t Colours[kHelpRows];
    int32_t FallPx;
  } Refills[3];
};

class TScriptedHelpWin : public TCustomHelpWin {
 public:
  const THelpScript& Script;
  TScriptedHelpWin(const THelpPageGeometry& g, const std::string& text, const THelpScript& script,
                   const TFloatPoint (&cursorPath)[7]);
  void SetupBoard() override;
  void Action1State(TStateEvent e) override;
  void Action2State(TStateEvent e) override;

 protected:
  virtual int32_t StateAfterAction2() const { return hsPause; }
};

class TWin1;
class TWin2;
class TWin3;
class TWin4;
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern TWin1*& HelpPage1;
extern TWin2*& HelpPage2;
extern TWin3*& HelpPage3;
extern TWin4*& HelpPage4;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

class TWin1 : public TScriptedHelpWin, public TCurrent<TWin1> {
 public:
  TWin1();
  ~TWin1() override;
  void StartDelayState(TStateEvent e);
  void PauseState(TStateEvent e) override;
};

class TWin2 : public TScriptedHelpWin, public TCurrent<TWin2> {
 public:
  TWin2();
  ~TWin2() override;
  void PauseState(TStateEvent e) override;
};

class TWin3 : public TScriptedHelpWin, public TCurrent<TWin3> {
 public:
  TTexRect256* Vase = nullptr;
  TTexRect256* Slice = nullptr;     // the art piece
  TParticles* FireTrail = nullptr;  // the running trail of this loop, none outside states 4 and 5
  TSplinePath SlicePath;
  TFloatPoint SlicePos{};           // world units

  TWin3();
  ~TWin3() override;
  void Restart() override;
  void SetBoardAlpha(float a) override;
  void Action2State(TStateEvent e) override;
  void PauseState(TStateEvent e) override;
  virtual void PlaceSlice();
  virtual void SliceFallState(TStateEvent e);

 protected:
  int32_t StateAfterAction2() const override { return hsSliceFall; }

 private:
  void MoveSlice(const TFloatPoint& p);
};

class TWin4 : public TCustomHelpWin, public TCurrent<TWin4> {
 public:
  TTexRect256* Bonuses = nullptr;
  TWin4();
  ~TWin4() override;
  void FadeInState(TStateEvent e) override;
  void PauseState(TStateEvent e) override;
  virtual void ShowState(TStateEvent e);
};

// The board look of the pages (a chip batch on the chips sheet), made a child of the page.
THelpBoard* MakeHelpBoard(TMaster& page, int32_t originX, int32_t originY);

}  // namespace selv
