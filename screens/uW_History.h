#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/uCurrent.h"
#include "ui/uW_Menu.h"

// The story pages: the prologue (scenes 0-2), a page between two countries (3-9) and the epilogue
// (10-13). Each page fades in element by element; a click or key completes it, the next goes on.
namespace selv {

class TTexLabelEx;
class TTexRect256;

constexpr int32_t kStoryScenes = 14;
constexpr int32_t kMaxStoryLines = 10;  // lines shown of one text; the rest is left out and logged

enum THistoryState : int32_t { hsWaitClick = 1, hsTwoPictures = 2, hsLargePicture = 3 };

struct TStoryScene {
  int32_t State;          // hsTwoPictures or hsLargePicture
  const char* Picture1;   // file in the story folder
  const char* Picture2;   // none on a large page
  const char* Text1;      // text keys
  const char* Text2;
};
extern const TStoryScene kStoryTable[kStoryScenes];

// The rows of a story text, at most kMaxStoryLines: one per line feed and one more, trailing line
// feeds dropped. Each row takes the next line after any line feeds, so empty lines close up and
// leave empty rows at the end, which get no label.
std::vector<std::string> StoryLines(const std::string& text);

class TW_History;
extern TW_History*& HistoryWindow;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TW_History : public TW_Menu, public TCurrent<TW_History> {
 public:
  TTexRect256* Border1 = nullptr;
  TTexRect256* Picture1 = nullptr;
  std::vector<TTexLabelEx*> Text1Lines;  // one entry per line; none for an empty line
  TTexRect256* Border2 = nullptr;
  TTexRect256* Picture2 = nullptr;
  std::vector<TTexLabelEx*> Text2Lines;

  explicit TW_History(uint8_t scene);
  ~TW_History() override;

  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  void UpdateCursor() override;
  void SetState(int32_t s) override;  // then the buttons go to the top of the drawing order
  bool CanInput() override;
  void CreateControls() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;

  void WaitClickState(TStateEvent e);
  void TwoPicturePageState(TStateEvent e);
  void LargePageState(TStateEvent e);
  void SkipPageAnimation();
  void ShowPageComplete();

 private:
  void RemovePage();
  TTexRect256* Picture(int32_t x, int32_t y, const std::string& file, int32_t block);
  std::vector<TTexLabelEx*> TextLines(const std::string& key, uint8_t horzAlign, int32_t x, int32_t firstTop,
                                      bool bottomAnchored);
};

}  // namespace selv
