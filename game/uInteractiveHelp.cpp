/*
 * Runs the tutorial bubbles. TInteractiveMaster cycles through a pause, a check and a wait:
 * CheckBoard looks for something on the idle board that the player has not been told about, sets
 * its flag in HintShown and makes a TInteractiveHelp child. The bubble enters itself in
 * CurrentHint, fades in, waits for a click and fades out, and the master's wait lasts as long as
 * CurrentHint is set. Event hints, such as the one for low time, skip the cycle: they fade the
 * open bubble and put up their own at once.
 */
#include "game/uInteractiveHelp.h"

#include <algorithm>
#include <cmath>

#include "core/uInput.h"
#include "core/uLanguage.h"
#include "core/uOptions.h"
#include "core/uSound.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "game/uArtMaster.h"
#include "game/uBonusPanel.h"
#include "game/uBonusXX.h"
#include "game/uGameDat.h"
#include "render/uTexLabels.h"
#include "render/uTexUV.h"
#include "render/uVisual.h"
#include "render/uVisualRects.h"
#include "ui/uFonts.h"

namespace selv {


namespace {

// Left, top, width and height on the sheet: four corners, the edges in the order top, right,
// bottom, left, then the middle. The last two are 48 by 22, the size BuildBubbleLayout gives the
// OK button.
constexpr int32_t kPieceRects[11][4] = {{0, 0, 40, 40},  {88, 0, 40, 40},  {0, 88, 40, 40},  {88, 88, 40, 40},
                                        {40, 0, 48, 40}, {88, 40, 40, 48}, {40, 88, 48, 40}, {0, 40, 40, 48},
                                        {40, 40, 48, 4}, {40, 44, 48, 22}, {40, 66, 48, 22}};
constexpr int32_t kCorner = 40, kTile = 48;
// Fade lengths in ticks, and a length meant not to run out, so that the wait states are left
// through SetState.
constexpr float kFadeTicks = 20, kOpenEnded = 10000000;

TBubblePiece Piece(int32_t piece, int32_t x, int32_t y, int32_t w, int32_t h) {
  TBubblePiece p{x, y, w, h, piece, 0, 0, 0, 0};
  IHelpPieceRect(piece, p.SrcX, p.SrcY, p.SrcW, p.SrcH);
  return p;
}

// Tiles of an edge piece along a length; the last tile and its source are cut to what remains.
void AddEdge(std::vector<TBubblePiece>& out, int32_t piece, int32_t x, int32_t y, int32_t length, bool horizontal) {
  // A length of 100 gives tiles of 48, 48 and 4. Cutting the source along with the tile keeps the
  // last one from being squeezed; a length of 0 gives no tile.
  for (int32_t done = 0; done < length; done += kTile) {
    const int32_t n = std::min(kTile, length - done);
    TBubblePiece p = horizontal ? Piece(piece, x + done, y, n, kCorner) : Piece(piece, x, y + done, kCorner, n);
    (horizontal ? p.SrcW : p.SrcH) = n;
    out.push_back(p);
  }
}

uint32_t WithAlpha(uint32_t argb, float a) {
  // The clamp keeps the shifted value within eight bits. An alpha of 0.5 becomes 127.5, rounded to
  // 128.
  const float c = std::clamp(a, 0.0f, 1.0f);
  return (argb & 0x00FFFFFFu) | (static_cast<uint32_t>(std::lround(c * 255.0f)) << 24);
}

void Play(TSample s) {
  if (SoundDepot) SoundDepot->PlaySample(s);
}

std::string Text(const std::string& key) {
  // Preset with the key, so the key itself is shown if GetText leaves the string as it is.
  std::string t = key;
  GetText(key, t);
  return t;
}

}  // namespace

void IHelpPieceRect(int32_t piece, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
  // The clamp keeps a wrong piece number inside the table.
  const auto& r = kPieceRects[std::clamp(piece, 0, 10)];
  x = r[0], y = r[1], w = r[2], h = r[3];
}

TBubbleLayout BuildBubbleLayout(int32_t tw, int32_t th, int32_t x, int32_t y, uint8_t dir, int32_t screenWidth) {
  TBubbleLayout b;
  // 81 is two 40-pixel corners and one pixel between them, so the edges and the middle are never
  // empty. A text of 200 by 50 gives a bubble of 240 by 110.
  b.W = std::max(81, tw + 40);
  b.H = std::max(81, th + 60);
  // The direction tells on which side of (x, y) the bubble lies, 25 pixels off to leave room for
  // the arrow. A 240 by 110 bubble below (300, 200) gets Left 180 and Top 225.
  switch (dir) {
    case HintDirLeft: b.Left = x - b.W - 25, b.Top = y - b.H / 2; break;
    case HintDirBelow: b.Left = x - b.W / 2, b.Top = y + 25; break;
    case HintDirRight: b.Left = x + 25, b.Top = y - b.H / 2; break;
    default: b.Left = x - b.W / 2, b.Top = y - b.H - 25; break;
  }
  // On an 800-pixel screen a 240-pixel bubble at Left 700 moves to 550. The left test comes
  // second, so a bubble wider than the screen starts at 10. Top is not corrected.
  if (b.Left + b.W > screenWidth) b.Left = screenWidth - b.W - 10;
  if (b.Left < 0) b.Left = 10;
  const int32_t l = b.Left, t = b.Top, w = b.W, h = b.H;
  b.TextX = l + w / 2, b.TextY = t + h / 2 - 9;
  b.OkX = l + w / 2, b.OkY = t + h - 22;
  auto& p = b.Pieces;
  p.push_back(Piece(0, l, t, kCorner, kCorner));
  p.push_back(Piece(1, l + w - kCorner, t, kCorner, kCorner));
  p.push_back(Piece(2, l, t + h - kCorner, kCorner, kCorner));
  p.push_back(Piece(3, l + w - kCorner, t + h - kCorner, kCorner, kCorner));
  AddEdge(p, 4, l + kCorner, t, w - 2 * kCorner, true);
  AddEdge(p, 6, l + kCorner, t + h - kCorner, w - 2 * kCorner, true);
  AddEdge(p, 7, l, t + kCorner, h - 2 * kCorner, false);
  AddEdge(p, 5, l + w - kCorner, t + kCorner, h - 2 * kCorner, false);
  p.push_back(Piece(8, l + kCorner, t + kCorner, w - 2 * kCorner, h - 2 * kCorner));
  // The button must stay the last piece, because BuildBubble takes the frame's last item for it.
  p.push_back(Piece(kOkPieceNormal, l + w / 2 - 24, t + h - 32, 48, 22));
  return b;
}

// ---------------------------------------------------------------------------------------------
// The bubble

TInteractiveHelp::TInteractiveHelp(const std::string& text, int32_t x, int32_t y, uint8_t dir, TNet* board)
    : X(x), Y(y), Dir(dir & 3), Board(board) {
  // Must exist before Show, whose call of BuildBubble ends in SetAlpha, and that colours the arrow
  // too.
  Arrow = Make<TTexRect>(*this);
  Arrow->TexIndex = txIHelpArrows;
  Arrow->StateBlock1 = sbBlend_T_TD;
  Arrow->SetUVRect(ArrowUV[Dir]);
  MoveArrow();
  Show(text);
}

TInteractiveHelp::~TInteractiveHelp() {
  // A newer bubble may have taken CurrentHint over; its entry must stay.
  if (CurrentHint == this) CurrentHint = nullptr;
}

void TInteractiveHelp::Show(const std::string& text) {
  // Set when the bubble is made, not when it is fully visible, so the master holds back further
  // checks during the fade-in as well.
  CurrentHint = this;
  BuildBubble(text);
  SetStateInfo(1, kFadeTicks, &TInteractiveHelp::FadeInState);
  SetStateInfo(2, kOpenEnded, &TInteractiveHelp::WaitState);
  SetStateInfo(3, kFadeTicks, &TInteractiveHelp::FadeOutState);
  SetState(1);
}

void TInteractiveHelp::BuildBubble(const std::string& text) {
  TTexLabelExParams lp;
  lp.Font = FontHistory;
  lp.LetterSpacing = -2;
  lp.LineSpacing = 2;
  lp.Text = LowerCase1251(text);
  // The frame goes first so the labels draw over it; the arrow was made before and stays below.
  Frame = Make<TTexRecter>(*this);
  TextLabel = lp.Font ? Make<TTexLabelEx>(*this, lp) : nullptr;
  // The label is made before the layout because its measured box sizes the bubble. With no font
  // there are no labels, and a 0 by 0 text gives the smallest bubble, 81 by 81.
  const int32_t tw = TextLabel ? TextLabel->BoxWidth : 0, th = TextLabel ? TextLabel->BoxHeight : 0;
  Layout = BuildBubbleLayout(tw, th, X, Y, Dir, ScreenWidth);
  if (TextLabel) {
    TextLabel->CentreX = PixelXAny(Layout.TextX);
    TextLabel->CentreY = PixelYAny(Layout.TextY);
  }
  lp.Text = Text("TEXT_Ok");
  OkLabel = lp.Font ? Make<TTexLabelEx>(*this, lp) : nullptr;
  if (OkLabel) {
    OkLabel->CentreX = PixelXAny(Layout.OkX);
    OkLabel->CentreY = PixelYAny(Layout.OkY);
  }
  Frame->TexIndex = txIHelp;
  Frame->StateBlock1 = sbBlend_T_TD;
  for (const TBubblePiece& p : Layout.Pieces) {
    TUVRect uv;
    PixelRectToUV(p.SrcX, p.SrcY, p.SrcW, p.SrcH, kIHelpSheetSize, kIHelpSheetSize, uv);
    Frame->AddRect(p.X, p.Y, p.W, p.H, 0xFFFFFFFF, uv);
  }
  Frame->Build();
  // Frame items count from 1, so Count is the index of the piece added last, the OK button.
  okItem_ = Frame->Count;
  PieceColors.clear();
  // Must be copied before SetAlpha(0) overwrites the item colours; a later copy would hold alpha 0
  // and the frame could not fade in.
  for (int32_t i = 1; i <= Frame->Count; ++i) PieceColors.push_back(Frame->Items[i].Color);
  SetAlpha(0);
}

void TInteractiveHelp::HideArrow() { Arrow->Visible = false; }

void TInteractiveHelp::SetAlpha(float a) {
  const uint32_t white = WithAlpha(0xFFFFFFFF, a);
  if (TextLabel) TextLabel->SetColor(white);
  if (OkLabel) OkLabel->SetColor(white);
  Arrow->SetColor(white);
  for (int32_t i = 1; i <= Frame->Count && i <= static_cast<int32_t>(PieceColors.size()); ++i) {
    const uint32_t saved = PieceColors[i - 1];
    // Scales the saved alpha, not the item's current one, so repeated calls do not multiply the
    // frame down to nothing. With a = 0.5 a saved alpha of 255 gives 128.
    Frame->Items[i].Color = WithAlpha(saved, a * static_cast<float>(saved >> 24) / 255.0f);
  }
  Frame->FillVertices();
}

void TInteractiveHelp::MoveArrow() {
  // A swing of at most 6 pixels either way, repeating about every 31 units of Age (2 pi / 0.2). It
  // runs along the line between bubble and target: vertical for bubbles above or below, horizontal
  // for the others.
  const float offset = std::sin(0.2f * Age) * 6.0f;
  const TUVRect& uv = ArrowUV[Dir];
  // The arrow's pixel size is recovered from its UV rectangle, so it follows the sheet cell of
  // each direction.
  const float w = PixelsToUnits(static_cast<int32_t>(std::lround((uv.U2 - uv.U1) * kIHelpSheetSize)));
  const float h = PixelsToUnits(static_cast<int32_t>(std::lround((uv.V2 - uv.V1) * kIHelpSheetSize)));
  float cx = PixelXAny(X), cy = PixelYAny(Y);
  if (Dir == HintDirBelow || Dir == HintDirAbove)
    cy += PixelsToUnits(1) * offset;
  else
    cx += PixelsToUnits(1) * offset;
  Arrow->SetRectWorld({cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2});
  Arrow->UploadVertices();
}

bool TInteractiveHelp::MouseOverOk() const {
  // Items count from 1, so an index below that means there is no button to test.
  if (!MyMouse || okItem_ < 1) return false;
  const TRecterItem& it = Frame->Items[okItem_];
  return MyMouse->InBox(it.X, it.Y, it.W, it.H);
}

bool TInteractiveHelp::MouseOver() {
  if (!MyMouse || !Frame) return false;
  // Only the frame's pieces count; the mouse over the arrow is not over the bubble.
  for (int32_t i = 1; i <= Frame->Count; ++i) {
    const TRecterItem& it = Frame->Items[i];
    if (MyMouse->InBox(it.X, it.Y, it.W, it.H)) return true;
  }
  return false;
}

void TInteractiveHelp::SetOkPiece(int32_t piece) {
  // WaitState calls this on its ticks, so an unchanged look returns before the vertices are filled
  // again.
  if (piece == okPiece_ || okItem_ < 1) return;
  okPiece_ = piece;
  int32_t x, y, w, h;
  IHelpPieceRect(piece, x, y, w, h);
  PixelRectToUV(x, y, w, h, kIHelpSheetSize, kIHelpSheetSize, Frame->Items[okItem_].UV);
  Frame->FillVertices();
}

void TInteractiveHelp::FadeOut() {
  // Entering state 3 a second time would start the fade over and repeat its sound.
  if (State != 3) SetState(3);
}

void TInteractiveHelp::FadeInState(TStateEvent e) {
  switch (e) {
    case seStart: Play(TSample::HelpAppear); break;
    case seTick: {
      // Progress falls from 1 to 0 during a state, so the fade-in uses its complement and the
      // fade-out uses it directly.
      SetAlpha(1 - Progress);
      MoveArrow();
      if (MyMouse && MyMouse->Pressed(0)) {
        // A click turns the fade-in round at the opacity reached: at Progress 0.7 the alpha is
        // 0.3, and the fade-out goes on from 0.3. The value is read before SetState and written
        // back after it, since the new state starts with a Progress of its own; without this the
        // bubble would flash to full opacity.
        const float reached = 1 - Progress;
        SetState(3);
        Progress = reached;
        SetAlpha(Progress);
      }
      break;
    }
    case seEnd: SetState(2); break;
  }
}

void TInteractiveHelp::WaitState(TStateEvent e) {
  if (e == seStart) SetAlpha(1);
  if (e != seTick) return;
  MoveArrow();
  if (!MyMouse) return;
  // Over the button the bubble closes when the mouse is released, which leaves time to show the
  // pressed look. Anywhere else the press alone closes it.
  if (MouseOverOk()) {
    SetOkPiece(MyMouse->IsDown(0) ? kOkPiecePressed : kOkPieceNormal);
    if (MyMouse->Released(0)) SetState(3);
  } else {
    SetOkPiece(kOkPieceNormal);
    if (MyMouse->Pressed(0)) SetState(3);
  }
}

void TInteractiveHelp::FadeOutState(TStateEvent e) {
  switch (e) {
    case seStart:
      Play(TSample::Button1);
      // Happens on each way out through state 3, by click or by FadeOut. RemoveBubbles goes round
      // this state and so leaves the timer alone.
      if (Board) Board->IdleTimer = 840;
      break;
    case seTick:
      SetAlpha(Progress);
      MoveArrow();
      break;
    case seEnd:
      SetAlpha(0);
      Dead = true;
      // A bubble that replaced this one meanwhile stays the current hint.
      if (CurrentHint == this) CurrentHint = nullptr;
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// The scheduler

// The game objects' own answers where the screen gives no link: the panel, the multiplier slots
// and the artefact picture of the game screen.
static void FillPanelLinks(THintLinks& l) {
  // These functions look the globals up when called, not now, so a panel or picture made after the
  // master is still found. A false result makes the caller drop the hint and leave its flag clear.
  if (!l.BonusSlotCentre)
    l.BonusSlotCentre = [](int32_t slot, int32_t& x, int32_t& y) {
      if (!BonusPanel || slot < 1 || slot > TBonusPanel::kSlots) return false;
      x = WorldToPixelX(BonusPanel->SlotCentres[slot].X);
      y = WorldToPixelY(BonusPanel->SlotCentres[slot].Y);
      return true;
    };
  if (!l.MultiplierSlot)
    l.MultiplierSlot = [](int32_t slot, int32_t& x, int32_t& y, int32_t& factor) {
      if (!BonusXXMaster || slot < 1 || slot > 2) return false;
      const TMultiplierSlot& s = BonusXXMaster->Slots[slot];
      x = WorldToPixelX(s.CentreX);
      y = WorldToPixelY(s.CentreY);
      factor = s.Multiplier;
      return true;
    };
  // With no picture the answer is -1, which cannot pass ArmDropSliceHint's test for exactly one
  // piece left.
  if (!l.PiecesLeft) l.PiecesLeft = [] { return ArtMaster ? ArtMaster->PiecesLeft : -1; };
}

TInteractiveMaster::TInteractiveMaster(TNet* board, THintLinks links) : TCurrent<TInteractiveMaster>(InteractiveMaster, this), Board(board), Links(std::move(links)) {
  FillPanelLinks(Links);
  // The states run 1, 3, 2 and back to 1, so two checks of the board are at least one pause of 30
  // apart.
  SetStateInfo(1, 30, &TInteractiveMaster::PauseState);
  SetStateInfo(2, kOpenEnded, &TInteractiveMaster::WaitState);
  SetStateInfo(3, 1, &TInteractiveMaster::CheckState);
  SetState(1);
}

TInteractiveMaster::~TInteractiveMaster() = default;

void TInteractiveMaster::PauseState(TStateEvent e) {
  if (e == seEnd) SetState(3);
}

void TInteractiveMaster::CheckState(TStateEvent e) {
  if (e == seStart) CheckBoard();
  if (e == seEnd) SetState(2);
}

void TInteractiveMaster::WaitState(TStateEvent e) {
  // If the check put up no bubble, this returns to the pause at once, and the board is looked at
  // again after it.
  if (e != seEnd && !CurrentHint) SetState(1);
}

void TInteractiveMaster::CellCorner(int32_t col, int32_t row, int32_t& x, int32_t& y) const {
  // Callers pass variables they have not set, so an empty link must still give a value, here (0,
  // 0).
  x = y = 0;
  if (Links.CellCorner) Links.CellCorner(col, row, x, y);
}

bool TInteractiveMaster::FindCell(int32_t fromRow, int32_t toRow, const std::function<bool(const TNetCell&)>& test,
                                  int32_t& col, int32_t& row) const {
  if (!Board) return false;
  // The order of the two rows sets the direction: (h, 1) scans from the bottom up, (1, h) from the
  // top down. Columns run left to right in both cases, and col and row are written only on a hit.
  const int32_t step = fromRow <= toRow ? 1 : -1;
  for (int32_t r = fromRow; step > 0 ? r <= toRow : r >= toRow; r += step)
    for (int32_t c = 1; c <= Board->W(); ++c)
      if (Board->IsCell(c, r) && test(Board->Grid.At(c, r))) {
        col = c, row = r;
        return true;
      }
  return false;
}

void TInteractiveMaster::CheckBoard() {
  // Cell hints point at fixed places, so a board in any other state is left for a later round.
  if (!Board || Board->AState != NetIdle || CurrentHint) return;
  auto& f = CurPlayer().HintShown;
  if (f[HintMove] == 0) ShowMoveHint();
  if (f[HintArtSlices] == 0 && f[HintMove] != 0 && CurPlayer().LevelChains > 0) ShowArtSlicesHint();
  const int32_t h = Board->H();
  int32_t c = 0, r = 0;
  // The search starts at h - 1, since an art piece in the bottom row has no row left to fall. The
  // armed flag comes from ArmDropSliceHint.
  if (f[HintDropSlice] == 0 && f[HintDropSliceArmed] != 0 &&
      FindCell(h - 1, 1, [](const TNetCell& x) { return x.Kind == CellArt; }, c, r)) {
    ShowCellHint(HintDropSlice, c, r, "Text_IntHelp_NeedToDrop2Slice");
    return;
  }
  // From here on the first match shows its hint and returns; what else is new on the board waits
  // for later checks.
  if (f[HintWall] == 0 && FindCell(h, 1, [](const TNetCell& x) { return x.Kind == CellWall; }, c, r)) {
    ShowCellHint(HintWall, c, r, "Text_IntHelp_WallShowed");
    return;
  }
  if (f[HintLock1] == 0 && FindCell(h, 1, [](const TNetCell& x) { return x.Lock == 1; }, c, r)) {
    ShowCellHint(HintLock1, c, r, "Text_IntHelp_Lock1Showed");
    return;
  }
  if (f[HintLock2] == 0 && FindCell(h, 1, [](const TNetCell& x) { return x.Lock == 2; }, c, r)) {
    ShowCellHint(HintLock2, c, r, "Text_IntHelp_Lock2Showed");
    return;
  }
  // The range test comes before the flag lookup and keeps its index within the eight bonus flags.
  // Kinds already explained are skipped, so the search goes on to the next new one.
  auto newBonus = [&f](const TNetCell& x) {
    return x.Kind == CellBonus && x.Value >= 1 && x.Value <= 8 && f[HintBonusBase + x.Value] == 0;
  };
  if (FindCell(1, h, newBonus, c, r)) {
    const int32_t k = Board->Grid.At(c, r).Value;
    ShowCellHint(HintBonusBase + k, c, r, "Text_IntHelp_Bonus" + std::to_string(k));
  }
}

void TInteractiveMaster::ShowMoveHint() {
  auto& f = CurPlayer().HintShown;
  int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  // With no move to show, the flag stays clear and a later check tries again.
  if (f[HintMove] != 0 || !Board || Board->FindMoves(false, c1, r1, c2, r2) == 0) return;
  f[HintMove] = 1;
  int32_t cx, cy;
  CellCorner(c1, r1, cx, cy);
  int32_t y = cy + 20;
  // For a pair side by side, y is the middle of the row: a corner at 200 gives 220. For a pair one
  // above the other it is the top of row r2, which is the line between the cells when r2 is the
  // lower.
  if (r1 != r2) {
    int32_t ignored;
    CellCorner(c1, r2, ignored, y);
  }
  if (TInteractiveHelp* b = AddBubble("Text_IntHelp_TwoHor", cx - 60, y, HintDirLeft)) b->HideArrow();
  for (const TCellPos p : {TCellPos{c1, r1}, TCellPos{c2, r2}})
    if (Links.AddHintGlare && Board->Grid.At(p).Kind == CellChip) Links.AddHintGlare(*this, p.Col, p.Row);
}

void TInteractiveMaster::ShowArtSlicesHint() {
  auto& f = CurPlayer().HintShown;
  if (f[HintArtSlices] != 0) return;
  f[HintArtSlices] = 1;
  int32_t c = 0, r = 0;
  if (!Board || !FindCell(Board->H() - 1, 1, [](const TNetCell& x) { return x.Kind == CellArt; }, c, r)) return;
  int32_t cx, cy;
  CellCorner(c, r, cx, cy);
  AddBubble("Text_IntHelp_WhatIsArtSlices", cx + 20, cy - 20, HintDirAbove);
}

bool TInteractiveMaster::EventHintDue(int32_t flag) {
  // A frozen board: the level is over (or not begun), and nothing would close the bubble; the
  // flag stays clear, so the hint comes another time.
  if (CurPlayer().HintShown[flag] != 0 || (Board && Board->AState == NetFrozen)) return false;
  // The old bubble is only faded, so it can overlap the new one for a while. The new one takes
  // CurrentHint over as soon as it is made.
  if (CurrentHint) CurrentHint->FadeOut();
  return true;
}

void TInteractiveMaster::RemoveBubbles() {
  for (TBasic* c = FirstChild; c; c = c->Next)
    if (auto* b = dynamic_cast<TInteractiveHelp*>(c)) {
      // Ends the bubbles without fade or sound. FadeOutState does not get to its end this way, so
      // CurrentHint is cleared by hand below.
      b->Dead = true;
      b->Visible = false;
    }
  CurrentHint = nullptr;
}

bool TInteractiveMaster::MouseOverHint() {
  if (CurrentHint && CurrentHint->MouseOver()) return true;
  // Bubbles that were replaced but are still fading count too, until they are Dead.
  for (TBasic* c = FirstChild; c; c = c->Next)
    if (auto* b = dynamic_cast<TInteractiveHelp*>(c); b && !b->Dead && b->MouseOver()) return true;
  return false;
}

void TInteractiveMaster::ShowErrorHint(int32_t, int32_t, int32_t, int32_t) {
  if (!EventHintDue(HintError)) return;
  ShowRectHint(HintError, "Text_IntHelp_Error");
  // On level 1 the flag is cleared again, so the hint can return with a later error; on other
  // levels it stays set.
  if (CurPlayer().Level == 1) CurPlayer().HintShown[HintError] = 0;
}

void TInteractiveMaster::ShowLowTimeHint() {
  if (EventHintDue(HintLowTime)) ShowPointHint(HintLowTime, 380, 474, HintDirAbove, "Text_IntHelp_LowTime");
}

void TInteractiveMaster::ArmDropSliceHint() {
  // Shows nothing itself: the flag lets CheckBoard put the hint up once the board is idle.
  if (CurPlayer().Level == 2 && Links.PiecesLeft && Links.PiecesLeft() == 1)
    CurPlayer().HintShown[HintDropSliceArmed] = 1;
}

void TInteractiveMaster::ShowVisBonusHint(int32_t slot) {
  if (slot < 1 || slot > 4) return;
  int32_t x = 0, y = 0;
  // Asked before EventHintDue, because that call already fades the open bubble. A slot without a
  // position must not close another hint.
  if (!Links.BonusSlotCentre || !Links.BonusSlotCentre(slot, x, y)) return;
  if (!EventHintDue(HintVisBonusBase + slot)) return;
  ShowPointHint(HintVisBonusBase + slot, x, y - 30, HintDirAbove, "TEXT_IntHelp_VisBonus" + std::to_string(slot));
}

void TInteractiveMaster::ShowBonusXXHint(int32_t slot) {
  int32_t x = 0, y = 0, factor = 0;
  // Texts exist for the factors 2 and 3 only, so any other is turned away before the open bubble
  // is touched.
  if (!Links.MultiplierSlot || !Links.MultiplierSlot(slot, x, y, factor) || (factor != 2 && factor != 3)) return;
  if (!EventHintDue(HintBonusXX)) return;
  ShowPointHint(HintBonusXX, x + 2, y + 30, HintDirBelow, factor == 2 ? "Text_IntHelp_BonusX2" : "Text_IntHelp_BonusX3");
}

void TInteractiveMaster::ShowRectHint(int32_t flag, const std::string& key) {
  CurPlayer().HintShown[flag] = 1;
  // The place is fixed and marks no object, so the arrow is hidden.
  if (TInteractiveHelp* b = AddBubble(key, 550, 540, HintDirAbove)) b->HideArrow();
}

void TInteractiveMaster::ShowCellHint(int32_t flag, int32_t col, int32_t row, const std::string& key) {
  CurPlayer().HintShown[flag] = 1;
  int32_t cx, cy;
  CellCorner(col, row, cx, cy);
  // The corner is the cell's top left: 20 to the right is its middle, and the arrow sits 20 above
  // the top or 20 below the bottom (40 + 20). Cells from 300 down get the bubble above them, where
  // there is more room: a corner at 320 puts the arrow at 300.
  if (cy >= 300)
    AddBubble(key, cx + 20, cy - 20, HintDirAbove);
  else
    AddBubble(key, cx + 20, cy + 60, HintDirBelow);
}

void TInteractiveMaster::ShowPointHint(int32_t flag, int32_t x, int32_t y, uint8_t dir, const std::string& key) {
  CurPlayer().HintShown[flag] = 1;
  AddBubble(key, x, y, dir);
}

TInteractiveHelp* TInteractiveMaster::AddBubble(const std::string& key, int32_t x, int32_t y, uint8_t dir) {
  // The bubble becomes a child of the master, which is how RemoveBubbles and MouseOverHint find
  // it, and its constructor sets CurrentHint. Board may be null; the bubble tests it before use.
  return Make<TInteractiveHelp>(*this, Text(key), x, y, dir, Board);
}

}  // namespace selv
