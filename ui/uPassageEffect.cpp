#include "ui/uPassageEffect.h"

#include "core/uPaths.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "render/uVisual.h"
#include "render/uVisualTiles.h"
#include "render/uWindowCapture.h"
#include "ui/uGroup.h"

namespace selv {


TPassageEffectWindow::TPassageEffectWindow(uint8_t kind) : TCurrent<TPassageEffectWindow>(PassageEffect, this) {
  Start(kind);
}

TPassageEffectWindow::~TPassageEffectWindow() {
  if (CaptureSerial() == Serial_ && FileExists(CaptureFileName())) DeleteFileGame(CaptureFileName());
}

void TPassageEffectWindow::Start(uint8_t kind) {
  (void)kind;  // every caller asks for the fade, the one kind there is
  Kind = pkFade;
  Progress = 1;
  if (HistoryScene == 13) {
    // After the closing story page the next screen appears slowly.
    HistoryScene = 0;
    Rate = 1.0f / 300;
  } else {
    Rate = 1.0f / 30;
  }
  Serial_ = CaptureSerial();
  Image = Make<TTexRect256>(*this, 0, 0, CaptureFileName(), false, 128);
  Image->StateBlock1 = sbBlend_T_D;
  Image->SetColor(0xFFFFFFFFu);
}

void TPassageEffectWindow::StepMe() {
  Progress -= Rate * TimeFactor;
  if (Progress < 0) Progress = 0;
  if (Progress > 0) {
    Image->SetColor(ColorWithAlpha(0xFFFFFF, Progress));
  } else {
    Dead = true;
  }
}

void AddPassageEffect(TMaster& screen) {
  if (ScreenTransitions && FileExists(CaptureFileName())) {
    Make<TPassageEffectWindow>(screen, pkFade);
  } else if (HistoryScene == 13) {
    // The slow fade belongs to the screen after the closing story page, fade or not: left set, it
    // would slow the next fade that runs.
    HistoryScene = 0;
  }
}

}  // namespace selv
