#pragma once
#include <cstdint>
#include <string>

#include "core/uMaster.h"

// The one-line text entry: a text of at most MaxLength characters (code-page bytes) with a caret,
// edited by virtual-key codes. The owner makes the label and the caret sprite as its children;
// the label font's character set decides what can be typed.
namespace selv {

class TTexLabel;
class TTexRect;

struct TTextInputParams {
  float CentreX = 0, CentreY = 0;  // world units
  float Width = 0, Height = 0;
  int32_t MaxLength = 0;
  float TextDx = 0, TextDy = 0;  // subtracted from the caret's position
};

class TTextInput : public TMaster {
 public:
  int32_t CaretPos = 0;
  int32_t MaxLength = 0;
  std::string Text;
  TTexRect* Caret = nullptr;   // borrowed: a child made by the owner
  TTexLabel* Label = nullptr;  // likewise
  float Left = 0, Top = 0, Width = 0, Height = 0;
  float TextDx = 0, TextDy = 0;

  explicit TTextInput(const TTextInputParams& params);

  // Keeps the first MaxLength characters; the caret is not moved.
  void SetText(const std::string& text);
  const std::string& GetText() const { return Text; }
  void SetCaret(int32_t pos);  // nothing outside 0..min(length, MaxLength)
  void CaretToEnd() { CaretPos = static_cast<int32_t>(Text.size()); }
  void UpdateCaret();

  // Plays the typing sound for every key; True for Space, Left, Right, Backspace and Delete.
  bool HandleKey(uint16_t key) override;
  void StepMe() override;  // places label and caret; the caret blinks 20 ticks on, 20 off

 private:
  void InsertChar(char ch);
};

}  // namespace selv
