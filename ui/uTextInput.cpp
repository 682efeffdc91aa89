/*
 * Edits one line of text from key events and keeps a label and a blinking caret in step with it.
 * HandleKey changes the text through SetText, which cuts it to MaxLength, and moves the caret
 * through SetCaret. Label and Caret may be null: the text and caret position are kept without
 * them. StepMe places both again, so a caret move with the arrow keys shows at the next step.
 */
#include "ui/uTextInput.h"

#include <algorithm>
#include <cmath>

#include "core/uKeyChars.h"
#include "core/uLanguage.h"
#include "core/uSound.h"
#include "core/uV.h"
#include "platform/win/Window.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"

namespace selv {

TTextInput::TTextInput(const TTextInputParams& p) {
  MaxLength = p.MaxLength;
  Width = p.Width;
  Height = p.Height;
  Left = p.CentreX - p.Width / 2;
  Top = p.CentreY + p.Height / 2;
  TextDx = p.TextDx;
  TextDy = p.TextDy;
}

void TTextInput::SetText(const std::string& text) {
  // The lower bound of 0 keeps a negative MaxLength from becoming a huge size_t. CaretPos is left
  // as it was.
  Text = text.substr(0, static_cast<size_t>(std::max<int32_t>(0, MaxLength)));
  if (Label) {
    Label->SetText(Text);
    UpdateCaret();
  }
}

void TTextInput::SetCaret(int32_t pos) {
  // A position out of range is ignored, not clamped: with "abc", asking for 4 leaves the caret
  // where it is.
  if (pos >= 0 && pos <= static_cast<int32_t>(Text.size()) && pos <= MaxLength) CaretPos = pos;
}

void TTextInput::InsertChar(char ch) {
  if (static_cast<int32_t>(Text.size()) >= MaxLength) return;
  // The caret may stand beyond the end after SetText: insert at the end then.
  size_t at = std::min(static_cast<size_t>(std::max(0, CaretPos)), Text.size());
  std::string candidate = Text;
  candidate.insert(at, 1, ch);
  if (static_cast<int32_t>(candidate.size()) <= MaxLength) SetText(candidate);
  // Must follow SetText, since SetCaret checks against the new length: typing at the end of "ab"
  // moves to 3, which the old text would refuse.
  SetCaret(CaretPos + 1);
}

bool TTextInput::HandleKey(uint16_t key) {
  if (SoundDepot) SoundDepot->PlaySample(TSample::Typing);
  const int32_t len = static_cast<int32_t>(Text.size());
  switch (key) {
    case plat::VK_SPACE:
      InsertChar(' ');
      return true;
    case plat::VK_LEFT:
      SetCaret(CaretPos - 1);
      return true;
    case plat::VK_RIGHT:
      SetCaret(CaretPos + 1);
      return true;
    case plat::VK_BACK: {
      if (CaretPos >= 1 && CaretPos <= len) {
        std::string t = Text;
        t.erase(static_cast<size_t>(CaretPos - 1), 1);
        SetText(t);
      }
      SetCaret(CaretPos - 1);
      return true;
    }
    case plat::VK_DELETE: {
      if (CaretPos >= 0 && CaretPos < len) {
        std::string t = Text;
        t.erase(static_cast<size_t>(CaretPos), 1);
        SetText(t);
      }
      return true;
    }
    case plat::VK_RETURN:
    case plat::VK_ESCAPE:
      return false;
    default: {
      char ch = 0;
      const std::string allowed = Label && Label->Font ? Label->Font->Charset : std::string();
      // The label font's character set goes along as the allowed characters.
      if (KeyToChar(key, Lang ? Lang->LangIndex : 0, ch, allowed)) InsertChar(ch);
      return false;
    }
  }
}

void TTextInput::UpdateCaret() {
  float x = Left + HalfPixel;
  float y = (Top - Height / 2) + PixelsToUnits(2) - 3 * HalfPixel;
  SnapToPixel(x, y);
  if (Label) {
    Label->CentreY = y + HalfPixel;
    Label->SetLeft(x);
  }
  float w = 0, h = 0;
  if (Label && Label->Font) {
    size_t n = std::min(static_cast<size_t>(std::max(0, CaretPos)), Label->Text.size());
    // The width of the text before the caret gives its offset: "abc" with the caret at 2 measures
    // "ab".
    Label->Font->TextExtent(Label->Text.substr(0, n), Label->Spacing, w, h);
  }
  float caretX = (Label ? Label->GetLeft() : x) + w - TextDx;
  float caretY = (Top - Height / 2) - TextDy;
  SnapToPixel(caretX, caretY);
  if (Caret) {
    Caret->SetLeft(caretX + HalfPixel);
    Caret->CentreY = caretY;
  }
}

void TTextInput::StepMe() {
  UpdateCaret();
  // Shown for the first 20 of every 40 units of Age: 47.6 gives 47 % 40 = 7, so visible.
  if (Caret) Caret->Visible = static_cast<int64_t>(std::trunc(Age)) % 40 < 20;
}

}  // namespace selv
