/*
 * Builds and animates the underwater backdrop of the main menu. The TMenuBack constructor seeds
 * the random generator and then makes its children from back to front, so the order of those calls
 * is the drawing order. After that the children run themselves: fish swim and turn in Update, the
 * light steps its frames in StepMe, and the logos follow a chain of timed states until they mark
 * themselves dead. The mouse bubbles are the exception: the background makes them whenever none
 * exist, then hands them to the current window, which owns them from then on.
 */
#include "screens/uMenuBack.h"

#include <cmath>

#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "render/uPartMaster.h"
#include "render/uTex.h"
#include "render/uTexUV.h"
#include "render/uVisualTiles.h"

namespace selv {


namespace {

// StartX and BaseY are pixels and are converted once in the constructor; the bounds and Speed are
// already world units. Depth also selects behaviour: below 1 a fish may change Kind when it turns,
// and at exactly 0 it is drawn in a single pass.
struct TFishRow {
  int32_t StartX, BaseY;
  float Depth;
  bool Left;
  int32_t Kind;
  float LeftBound, RightBound, Speed;
};
// Fish 1..14 are drawn behind the bubbles and pictures, 15..23 in front of them.
constexpr TFishRow kFish[23] = {
    {1500, -75, 2.4f, true, 0, -1, 4.93f, 0.004921f},   {1500, -75, 2.4f, false, 2, -1, 4.93f, 0.004921f},
    {1500, -100, 2.3f, false, 2, -1, 4.93f, 0.003857f}, {1500, -100, 2.3f, true, 1, -1, 4.93f, 0.003857f},
    {1500, -100, 2.3f, true, 2, -1, 4.93f, 0.003857f},  {1500, -50, 2.2f, true, 0, -1, 4.93f, 0.004522f},
    {1500, 100, 2.1f, true, 3, -1, 4.99f, 0.0043f},     {1500, 100, 2.1f, false, 2, -1, 4.99f, 0.005719f},
    {1500, -200, 2, false, 4, -1, 4.99f, 0.005453f},    {1500, -200, 2, false, 5, -1, 4.93f, 0.003075f},
    {200, 400, 1.3f, true, 1, -3.84f, 3.65f, 0.001f},   {520, 500, 1.3f, true, 1, -3.84f, 3.65f, 0.001f},
    {300, 550, 0.7f, false, 0, -3.1f, 2.85f, 0.002f},   {200, 500, 0.5f, false, 1, -2.9f, 2.7f, 0.003f},
    {600, 400, 0.3f, false, 4, -3.1f, 2.2f, 0.0015f},   {200, 500, 0.1f, true, 1, -3.1f, 2.2f, 0.0015f},
    {400, 200, 0.1f, false, 3, -2.5f, 2.5f, 0.00375f},  {750, 300, 0.1f, true, 2, -2.5f, 2.5f, 0.003f},
    {50, 50, 0.1f, false, 5, -2.5f, 2.5f, 0.00405f},    {450, 450, 0, false, 1, -3.1f, 2.2f, 0.0015f},
    {250, 250, 0, true, 3, -2.5f, 2.5f, 0.00375f},      {150, 150, 0, false, 2, -2.5f, 2.5f, 0.003f},
    {350, 350, 0, true, 5, -2.5f, 2.5f, 0.00405f},
};

// The range is zero-based and half-open, so (0, 14) makes fish 1..14 and (14, 23) makes fish
// 15..23.
void AddFish(TMaster& parent, int from, int to) {
  for (int i = from; i < to; ++i) {
    const TFishRow& f = kFish[i];
    Make<TFish>(parent, f.StartX, f.BaseY, f.Depth, f.Left, f.Kind, f.LeftBound, f.RightBound, f.Speed);
  }
}

TTexRect256* Picture(TMaster& parent, int32_t x, int32_t y, const char* file, int32_t tile, int32_t block) {
  auto* p = Make<TTexRect256>(parent, x, y, file, false, tile);
  p->StateBlock1 = block;
  return p;
}

}  // namespace

// ---- TFish ----

TFish::TFish(int32_t startX, int32_t baseY, float depth, bool swimsLeft, int32_t kind, float leftBound,
             float rightBound, float speed)
    : StartX(startX), BaseY(baseY), Depth(depth), Speed(speed), LeftBound(leftBound), RightBound(rightBound),
      Kind(kind) {
  Direction = swimsLeft ? 2 : 0;
  X = CalcPixelX(startX);
  Y = CalcPixelY(baseY);
  UseWorldMatrix = true;
  StateBlock1 = sbBlend_T_T;
  StateBlock2 = sbLinearFilter;
}

void TFish::Update() {
  bool turn = false;
  if (Direction != 0) {
    // Only the bound ahead of the fish is tested. A fish that has just overshot one bound, or
    // starts outside the other, therefore does not flip back and forth while it swims in again.
    X -= Speed * TimeFactor;
    if (X < LeftBound) Direction = 0, turn = true;
  } else {
    X += Speed * TimeFactor;
    if (X > RightBound) Direction = 2, turn = true;
  }
  if (turn) {
    Phase = static_cast<float>(RandomFloat() * 2 * M_PI);
    static constexpr int32_t kKinds[4] = {0, 4, 5, 2};
    // The table lacks kinds 1 and 3, so a near fish that started as one of them loses it at its
    // first turn. Fish at Depth 1 or more keep their kind.
    if (Depth < 1) Kind = kKinds[Random(4)];
  }
  // The height follows X, not time: a swing of 20 pixels either way, one full wave per 1.57 world
  // units (2 pi / 4).
  Y = CalcPixelY(BaseY) + std::sin(X * 4 + Phase) * PixelsToUnits(20);
  // The rectangle stays around the screen centre and is only mirrored for fish swimming left; the
  // movement itself comes from CentreX and CentreY through GetWorldMatrix.
  SetRectFlipped(368, 316, 432, 284, Direction != 0);
  const int32_t f = static_cast<int32_t>(RoundHalfEven(Age * 0.3)) % 16;
  // Each texture holds two kinds of 16 frames, the even kind first. Kind 3 at frame 5 is cell 1 x
  // 16 + 5 = 21 of Fish2UV.
  const int32_t cell = (Kind % 2) * 16 + f;
  TexIndex = Kind < 2 ? txFishes1 : Kind < 4 ? txFishes2 : txFishes3;
  SetUVRect(Kind < 2 ? Fish1UV[cell] : Kind < 4 ? Fish2UV[cell] : Fish3UV[cell]);
  // The fourth component grows with Depth and is capped at 1 from Depth 3 on: 2.4 gives 0.8, 0.3
  // gives 0.1.
  TColorValue c{0.055f, 0.27f, 0.15f, FloatMin(Depth / 3, 1)};
  Color = FloatsToColor(c);
  SetColors(Color);
  UploadVertices();
  CentreX = X;
  CentreY = Y;
}

void TFish::GetWorldMatrix(TMatrix& m) { m = MatrixTranslation(CentreX, CentreY, Depth); }

void TFish::Draw() {
  if (!Visible) return;
  // A fish off the zero plane is drawn twice from the same vertices. Both state blocks are set
  // again before each pass because the second pass overwrites those of the first.
  if (Depth != 0) {
    StateBlock1 = sbBlend_T_T;
    StateBlock2 = sbLinearFilter;
    TTexRect::Draw();
    StateBlock1 = sbBlend_D_TD;
    StateBlock2 = 0;
    TTexRect::Draw();
  } else {
    StateBlock1 = sbBlend_T_T;
    StateBlock2 = 0;
    TTexRect::Draw();
  }
}

// ---- TSandLight ----

TSandLight::TSandLight() : TCurrent<TSandLight>(SandLight, this) {
  Sprite = Make<TTexRect>(*this);
  Sprite->TexIndex = txSandLight;
  Sprite->SetRect(368, 268, 432, 332);  // 64 x 64 pixels about the screen centre
  Sprite->CentreOnOrigin();
  Sprite->StateBlock1 = sbBlend_T_TD;
  Sprite->StateBlock2 = sbLinearFilter;
  Sprite->UseWorldMatrix = true;
  Sprite->Scaled = true;
  // The 64-pixel square grows to 1000 x 750 pixels (64 x 15.625 and 64 x 11.71875).
  Sprite->ScaleX = 15.625f;
  Sprite->ScaleY = 11.71875f;
  ApplyFrame();
}

void TSandLight::ApplyFrame() {
  Sprite->SetUVRect(SandLightUV[Frame]);
  Sprite->UploadVertices();
}

void TSandLight::StepMe() {
  const double a = Age * 0.01;
  Sprite->CentreX = static_cast<float>(std::cos(a) * 0.2);
  Sprite->CentreY = static_cast<float>(std::sin(a) * 0.2);
  Timer -= TimeFactor;
  // The cosine term runs from 0.5 to 1, so the alpha swings between 0.65 and 1, in step with the
  // circling.
  Sprite->SetColor(ColorWithAlpha(0, static_cast<float>(std::fmax(std::cos(a) * 0.25 + 0.75, 0) * 0.7 + 0.3)));
  if (Timer <= 0) {
    Timer = 15;
    // The frames run to and fro over 0..15. At frame 15 the next would be 16, so Step becomes -1
    // and frame 14 follows; neither end frame is shown twice. Timer starts at 0, so the first step
    // already advances the frame.
    int32_t next = Frame + Step;
    if (next >= 16 || next < 0) {
      Step = -Step;
      next = Frame + Step;
    }
    Frame = next;
    ApplyFrame();
  }
}

// ---- TMouseBubbles ----

TMouseBubbles::TMouseBubbles() : TCurrent<TMouseBubbles>(MouseBubbles, this) {
  PartMaster = Make<TGamePartMaster>(*this);
}

TMouseBubbles::~TMouseBubbles() = default;

void TMouseBubbles::StepMe() {
  // About half of the ticks in which the mouse moved give a burst; a mouse at rest gives none.
  if (MyMouse && MyMouse->Moved() && RandomFloat() < 0.5)
    PartMaster->AddBurst("@Bubbles5.prt", MyMouse->X + 10, MyMouse->Y + 20);
}

// ---- TLogotype ----

TLogotype::TLogotype(uint8_t side, const std::string& file) : Side(side) {
  Picture = Make<TTexRect256>(*this, 0, 0, file, true, 128);
  Picture->StateBlock1 = sbBlend_T_T;
  Picture->UseWorldMatrix = true;
  SetStateInfo(1, 120, &TLogotype::OnSlideIn);
  SetStateInfo(2, 300, &TLogotype::OnHold);
  SetStateInfo(3, 60, &TLogotype::OnSlideOut);
  // Entered last, since the handler of state 1 places Picture and state 1 leads on to the other
  // two.
  SetState(1);
}

void TLogotype::OnSlideIn(TStateEvent e) {
  const float low = CalcPixelY(670), high = CalcPixelY(535);
  if (e == seStart) {
    Picture->CentreX = CalcPixelX(Side == 2 ? 64 : 735);
    Picture->CentreY = low;
  } else if (e == seTick) {
    // Progress falls from 1 to 0. In pixels the centre goes from 535 + 135 x 2 = 805 through 670
    // at the half to 535, so the first half of the state passes below the screen edge.
    Picture->CentreY = high + (low - high) * 2 * Progress;
  } else {
    SetState(2);
  }
}

void TLogotype::OnHold(TStateEvent e) {
  if (e == seEnd) SetState(3);
}

void TLogotype::OnSlideOut(TStateEvent e) {
  const float low = CalcPixelY(670), high = CalcPixelY(535);
  if (e == seTick) {
    Picture->CentreY = low + (high - low) * Progress;
  } else if (e == seEnd) {
    Dead = true;
  }
}

// ---- TMenuBack ----

TMenuBack::TMenuBack() : TCurrent<TMenuBack>(MenuBackground, this) {
  // Seeded before any child exists, so that the random numbers the scene draws start from the menu
  // seed.
  SetRandSeed(static_cast<uint32_t>(Options.CONST_MenuRandSeed));
  Back = Picture(*this, 0, 0, "Textures\\MenuBack\\Back.tga", 256, sbColor_T);
  AddFish(*this, 0, 14);
  RightBubbles = Make<TGamePartMaster>(*this);
  RightBubbles->AddAreaEmitter("@Bubbles3.prt", 675, 275, 701, 333);
  Tiger = Picture(*this, 667, 273, "Textures\\MenuBack\\Tiger.tga", 64, sbBlend_T_T);
  LeftBubbles = Make<TGamePartMaster>(*this);
  LeftBubbles->AddAreaEmitter("@Bubbles1.prt", 59, 257, 106, 568);
  LeftBubbles->AddAreaEmitter("@Bubbles2.prt", 59, 257, 106, 568);
  Wheel = Picture(*this, 57, 455, "Textures\\MenuBack\\Wheel.tga", 64, sbBlend_T_T);
  Make<TSandLight>(*this);
  AddFish(*this, 14, 23);
  const std::string logo1 = TexturesDir + "\\MenuBack\\Logo1.tga", logo2 = TexturesDir + "\\MenuBack\\Logo2.tga";
  // The logos are optional: a missing file simply leaves its corner empty.
  if (FileExists(logo1)) Make<TLogotype>(*this, uint8_t(2), logo1);
  if (FileExists(logo2)) Make<TLogotype>(*this, uint8_t(0), logo2);
}

TMenuBack::~TMenuBack() {
  FreeChildren();
}

void TMenuBack::StepMe() {
  if (!MouseBubbles) Make<TMouseBubbles>(*this);
}

void TMenuBack::UpdateChildren() {
  TMaster::UpdateChildren();
  // Moved after the walk, so that no list is changed while it is walked.
  TMouseBubbles* b = MouseBubbles;
  // The cast gives null when there is no current window or it is no TMaster; the bubbles then stay
  // where they are.
  auto* target = dynamic_cast<TMaster*>(CurrentWindow);
  if (b && target && b->Owner && target != b->Owner) {
    // Detached before being added, so that two child lists never hold the same object. The new
    // owner frees the bubbles along with itself, after which StepMe makes new ones.
    b->Owner->RemoveChild(b, true);
    target->Add(b);
  }
}

}  // namespace selv
