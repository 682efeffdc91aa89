/*
 * Runs the logo sequence as three timed states, each starting the next when it ends: a white cover
 * clears, a turning glint flares over the logo, and the cover returns before the main menu opens.
 * The states share the Cover and Glint children created in the constructor. Progress falls from 1
 * to 0 within each state, so an alpha equal to Progress fades out and 1 - Progress fades in.
 */
#include "screens/uW_Logo.h"

#include "core/uOptions.h"
#include "core/uSound.h"
#include "core/uV.h"
#include "render/uVisualRects.h"
#include "render/uVisualTiles.h"
#include "ui/uGroup.h"

namespace selv {


namespace {
constexpr int32_t kGlintTexture = 84;
}

TW_Logo::TW_Logo() : TCurrent<TW_Logo>(LogoWindow, this) {
  Logo = Make<TTexRect256>(*this, 0, 0, "\\Textures\\Logo\\Logo.tga", false, 128);
  Logo->StateBlock1 = sbColor_T;
  Cover = Make<TColorRect>(*this);
  Cover->StateBlock1 = sbBlend_D_D;
  Cover->SetRect(0, 0, 800, 600);
  Glint = Make<TTexRect>(*this);
  Glint->TexIndex = kGlintTexture;
  Glint->SetupFromTexture(0, 0, true);
  Glint->SetFullTextureUV();
  Glint->UploadVertices();
  Glint->StateBlock1 = sbBlend_T_TD;
  Glint->StateBlock2 = sbLinearFilter;
  Glint->UseWorldMatrix = true;
  Glint->Rotated = true;
  Glint->Visible = false;
  // Positions from the options file may lie off the screen tables: the formulas take any pixel.
  Glint->CentreX = PixelXAny(Options.CONST_BlickX);
  Glint->CentreY = PixelYAny(Options.CONST_BlickY);
  SetStateInfo(1, 120, &TW_Logo::OnFadeIn);
  SetStateInfo(2, 180, &TW_Logo::OnGlint);
  SetStateInfo(3, 45, &TW_Logo::OnFadeOut);
  // Comes after the children and state infos are set up, since the first state uses both Cover and
  // Glint.
  SetState(1);
  if (SoundDepot) SoundDepot->PlaySample(TSample::Music_Game20);
}

TW_Logo::~TW_Logo() = default;

void TW_Logo::OnFadeIn(TStateEvent e) {
  if (e == seStart) {
    Cover->SetVerticesColor(0xFFFFFFFF);
    Cover->UploadVertices();
    Glint->Visible = false;
  } else if (e == seTick) {
    Cover->SetVerticesColor(ColorWithAlpha(0xFFFFFF, Progress));
    Cover->UploadVertices();
  } else {
    Cover->Visible = false;
    SetState(2);
  }
}

void TW_Logo::OnGlint(TStateEvent e) {
  if (e == seStart) {
    Glint->Visible = true;
    Glint->SetColor(0);
  } else if (e == seTick) {
    Glint->Angle = Progress * Options.CONST_AngleCoeff;
    // The alpha rises to 1 at half time and falls again: Progress 0.75 gives 0.5, 0.5 gives 1 and
    // 0.25 gives 0.5.
    Glint->SetColor(ColorWithAlpha(0xFFFFFF, Progress > 0.5f ? 2 * (1 - Progress) : 2 * Progress));
  } else {
    SetState(3);
    Glint->Visible = false;
  }
}

void TW_Logo::OnFadeOut(TStateEvent e) {
  if (e == seStart) {
    Cover->Visible = true;
  } else if (e == seTick) {
    Cover->SetVerticesColor(ColorWithAlpha(0xFFFFFF, 1 - Progress));
    Cover->UploadVertices();
  } else {
    Dead = true;
    SwitchToMainMenu();
  }
}

}  // namespace selv
