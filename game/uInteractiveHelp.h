#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/uCurrent.h"
#include "core/uStater.h"
#include "game/uNet.h"

// In-game hints: speech bubbles that explain the board, each shown once per player, and the
// scheduler that checks the board for them and takes the event hints of the other game objects.
namespace selv {

class TTexRecter;
class TTexLabelEx;
class TTexRect;

// Hint flags of TPlayerRec::HintShown.
enum THintFlag : int32_t {
  HintMove = 0,
  HintError = 2,
  HintLowTime = 3,
  HintArtSlices = 4,
  HintDropSliceArmed = 5,
  HintDropSlice = 6,
  HintWall = 7,
  HintLock1 = 8,
  HintLock2 = 9,
  HintBonusBase = 9,     // + bonus kind 1..8
  HintVisBonusBase = 17,  // + panel slot 1..4
  HintBonusXX = 22,
};

// Bubble directions: where the bubble sits from its target point.
enum THintDir : uint8_t { HintDirLeft = 0, HintDirBelow = 1, HintDirRight = 2, HintDirAbove = 3 };

// One frame piece of a bubble in pixels, with its sheet piece and source rectangle (sheet pixels).
struct TBubblePiece {
  int32_t X = 0, Y = 0, W = 0, H = 0;
  int32_t Piece = 0;  // index into IHelpUV
  int32_t SrcX = 0, SrcY = 0, SrcW = 0, SrcH = 0;
  bool operator==(const TBubblePiece&) const = default;
};

struct TBubbleLayout {
  int32_t Left = 0, Top = 0, W = 0, H = 0;
  int32_t TextX = 0, TextY = 0;  // centre of the text
  int32_t OkX = 0, OkY = 0;      // centre of the OK caption
  std::vector<TBubblePiece> Pieces;  // corners, top, bottom, left, right edges, centre, OK last
};

constexpr int32_t kIHelpSheetSize = 128;
constexpr int32_t kOkPieceNormal = 9, kOkPiecePressed = 10;

// The bubble for a text block of tw x th pixels pointing at (x, y) from direction dir, kept inside
// the screen width.
TBubbleLayout BuildBubbleLayout(int32_t tw, int32_t th, int32_t x, int32_t y, uint8_t dir, int32_t screenWidth);

// The source rectangle of a sheet piece (IHelp sheet pixels).
void IHelpPieceRect(int32_t piece, int32_t& x, int32_t& y, int32_t& w, int32_t& h);

// One bubble on screen: fade-in, wait for OK or a click elsewhere, fade-out.
class TInteractiveHelp : public TStater {
 public:
  TTexRecter* Frame = nullptr;
  TTexLabelEx* TextLabel = nullptr;
  TTexLabelEx* OkLabel = nullptr;
  int32_t X = 0, Y = 0;
  uint8_t Dir = 0;
  TTexRect* Arrow = nullptr;
  std::vector<uint32_t> PieceColors;
  TBubbleLayout Layout;
  TNet* Board = nullptr;  // its IdleTimer is reset as the bubble goes; may be none

  // The bubble for an already looked-up text; it becomes CurrentHint and starts fading in.
  TInteractiveHelp(const std::string& text, int32_t x, int32_t y, uint8_t dir, TNet* board);
  ~TInteractiveHelp() override;

  void Show(const std::string& text);
  void HideArrow();
  void SetAlpha(float a);
  void MoveArrow();
  // Starts the fade-out now (an event hint replaces this bubble).
  void FadeOut();
  bool MouseOver() override;
  bool MouseOverOk() const;

  void FadeInState(TStateEvent e);
  void WaitState(TStateEvent e);
  void FadeOutState(TStateEvent e);

 private:
  void BuildBubble(const std::string& text);
  void SetOkPiece(int32_t piece);
  int32_t okItem_ = 0;  // the OK piece's item in Frame
  int32_t okPiece_ = kOkPieceNormal;
};

// The bubble on screen, or none.
extern TInteractiveHelp*& CurrentHint;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

// What the scheduler asks of the game objects around it. Empty slot and piece entries are
// answered by the bonus panel, the multiplier slots and the artefact picture while they exist;
// any other empty entry answers none.
struct THintLinks {
  // The top-left pixel of a board cell.
  std::function<void(int32_t col, int32_t row, int32_t& x, int32_t& y)> CellCorner;
  // The centre pixel of a bonus panel slot 1..4; false without a panel.
  std::function<bool(int32_t slot, int32_t& x, int32_t& y)> BonusSlotCentre;
  // The centre pixel of a multiplier slot 1..2 and the multiplier it holds (2 or 3).
  std::function<bool(int32_t slot, int32_t& x, int32_t& y, int32_t& factor)> MultiplierSlot;
  // Art pieces still to collect.
  std::function<int32_t()> PiecesLeft;
  // A hint glare on a chip cell, made a child of owner.
  std::function<void(TMaster& owner, int32_t col, int32_t row)> AddHintGlare;
};

class TInteractiveMaster;
extern TInteractiveMaster*& InteractiveMaster;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

// The hint scheduler: a check of the board every 31 ticks while no bubble shows, and the entry
// points of the event hints.
class TInteractiveMaster : public TStater, public TNetHints, public TCurrent<TInteractiveMaster> {
 public:
  TNet* Board = nullptr;
  THintLinks Links;

  TInteractiveMaster(TNet* board, THintLinks links = {});
  ~TInteractiveMaster() override;

  void CheckBoard();
  void ShowMoveHint();
  void ShowArtSlicesHint();
  // Every bubble ends at once, the current one and any still fading out (the level has ended).
  void RemoveBubbles();

  // Event hints.
  void ShowErrorHint(int32_t col1, int32_t row1, int32_t col2, int32_t row2) override;
  void ShowLowTimeHint();
  void ArmDropSliceHint();
  void ShowVisBonusHint(int32_t slot);
  void ShowBonusXXHint(int32_t slot);
  bool HintOnScreen() override { return CurrentHint != nullptr; }
  // Over any bubble on screen: the current one, or an older one still fading out beside it.
  bool MouseOverHint() override;

  // Placement: each sets flag to 1 and adds a bubble for the text of key.
  void ShowRectHint(int32_t flag, const std::string& key);
  void ShowCellHint(int32_t flag, int32_t col, int32_t row, const std::string& key);
  void ShowPointHint(int32_t flag, int32_t x, int32_t y, uint8_t dir, const std::string& key);

  void PauseState(TStateEvent e);
  void WaitState(TStateEvent e);
  void CheckState(TStateEvent e);

 protected:
  // Adds the bubble for the text of key as a child (none when nothing could be made).
  virtual TInteractiveHelp* AddBubble(const std::string& key, int32_t x, int32_t y, uint8_t dir);

 private:
  bool EventHintDue(int32_t flag);
  void CellCorner(int32_t col, int32_t row, int32_t& x, int32_t& y) const;
  // The first cell matching test in rows from..to (step +-1), columns 1..W.
  bool FindCell(int32_t fromRow, int32_t toRow, const std::function<bool(const TNetCell&)>& test, int32_t& col,
                int32_t& row) const;
};

}  // namespace selv
