/*
 * Drives the message boxes and the exit dialog from the keyboard and checks which answer reaches
 * the window that opened them. The fixture builds a root whose first screen records answers; a
 * test opens a box on it, sends keys through the root and then runs updates, because a pressed
 * button answers when its press ends and not at the key itself. Results are read from the
 * recorder, the box variable, the current window and the two quit globals, which the fixture
 * zeroes before a test starts.
 */
#include <gtest/gtest.h>

#include "core/uApp.h"
#include "core/uInput.h"
#include "core/uLanguage.h"
#include "core/uCoreLinks.h"
#include "core/uTime.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "render/uVisualTiles.h"
#include "tests/support/TestSupport.h"
#include "ui/uButtonMaster.h"
#include "ui/uGroup.h"
#include "ui/uW_Dialog.h"

using namespace selv;

namespace {

// Screen and box owner in one: a test hands the address of Box to the dialog, and the dialog
// reports back through OnDialogButtonUp.
struct TW_Opener : TW_Menu {
  TW_Menu* Box = nullptr;
  std::vector<std::pair<TW_Menu*, int32_t>> answers;
  bool boxWasSetDuringAnswer = false;
  void OnDialogButtonUp(TW_Menu* dialog, int32_t index) override {
    answers.emplace_back(dialog, index);
    // Compared inside the callback because Box is null once the box has closed; a later check
    // could not tell whether the owner was called before or after the clearing.
    boxWasSetDuringAnswer = Box == dialog;
  }
  bool HandleKey(uint16_t) override { return true; }
};

// Presses one key through the root, as the application does, then lets the press animation run.
void Press(TGroup* root, uint16_t key, int frames = 12) {
  // The set holds just this key during HandleKey, and it is emptied before the updates so that
  // they do not run with the key still held.
  KeySet.Clear();
  KeySet.Include(key);
  root->HandleKey(key);
  KeySet.Clear();
  // Twelve updates outlast the 8 ticks of a button press; a caller that passes 3 stops in the
  // middle of it.
  for (int i = 0; i < frames; ++i) root->Update();
}

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SELV_HEADLESS_BOXES", "1", 1);
    setenv("SELV_VIEWER_SOCKET", (dir.Path() + "/none").c_str(), 1);
    // Press lengths are counted in ticks, so the frame counts given to Press rely on this factor.
    TimeFactor = 1;
    // Factories left by an earlier test go first, then the one code the root asks for at the start
    // is bound to the recording screen.
    ClearScreenFactories();
    RegisterScreen(scResCreator, [](TGroup& r, const TScreenArgs&) { return Make<TW_Opener>(r); });
    root = new TGroup();
    // The constructor leaves the first screen pending; this update makes it.
    root->Update();
    // Found by type, since the root may have other children; the loop ends at the first match.
    for (TBasic* c = root->FirstChild; c && !screen; c = c->Next) screen = dynamic_cast<TW_Opener*>(c);
    ASSERT_NE(screen, nullptr);
    AppCommand = 0;
    ForcedQuit = 0;
  }
  void TearDown() override {
    FreeObject(root);
    ClearScreenFactories();
    KeySet.Clear();
    AppCommand = 0;
    ForcedQuit = 0;
    testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
    testsupport::RestoreEnv("SELV_HEADLESS_BOXES");
  }
  testsupport::TempDataDir dir;
  TGroup* root = nullptr;
  TW_Opener* screen = nullptr;
};

}  // namespace

// The order matters here: the owner is answered while its variable still names the box, then the
// variable becomes null and the input returns to the owner.
TEST_F(Dialogs, BoxAnswersItsOwnerAndClearsTheVariableAfterwards) {
  auto* box = Make<TW_Dialog>(*screen, &screen->Box, "title", "line one\nline two", dkOkCancel);
  EXPECT_EQ(screen->Box, box);
  EXPECT_EQ(CurrentWindow, box);
  ASSERT_NE(box->ButtonMaster, nullptr);
  Press(root, 39);  // Right: Cancel becomes active
  Press(root, 13);  // Enter answers it
  ASSERT_EQ(screen->answers.size(), 1u);
  EXPECT_EQ(screen->answers[0].second, 1);
  EXPECT_TRUE(screen->boxWasSetDuringAnswer);
  EXPECT_EQ(screen->Box, nullptr);
  EXPECT_EQ(CurrentWindow, screen);
}

TEST_F(Dialogs, ButtonLayoutByKind) {
  // Captions of their own, so that a button showing another's text is seen.
  std::string table;
  // A text is its own key in angle brackets, so TEXT_No reads "<TEXT_No>". The table has to be
  // loaded before the boxes below are made.
  for (const char* key : {"TEXT_Ok", "TEXT_Yes", "TEXT_No", "TEXT_Cancel", "TEXT_Continue", "TEXT_NewGame"})
    table += std::string("$$>") + key + "\nEng: \"<" + key + ">\"\n$$<\n";
  dir.Write("Texts/Language.txt", "Eng\r\n");
  dir.Write("Texts/TextResourses.txt", table);
  LoadLanguageTable();
  // x and y count from the panel's corner. The rows are symmetric about x = 200: Yes spans 64 to
  // 196 and No 204 to 336, leaving 64 on both sides of a width of 400; the single Ok at 134 ends
  // at 266, again 134 from 400.
  struct Place {
    const char* caption;  // nullptr: no such button
    int32_t x, y, w, h, texture;
  };
  struct Case {
    TDialogKind kind;
    Place b0, b1;
  } cases[] = {
      {dkOk, {"<TEXT_Ok>", 134, 182, 132, 46, 49}, {nullptr, 0, 0, 0, 0, 0}},
      {dkYesNo, {"<TEXT_Yes>", 64, 182, 132, 46, 49}, {"<TEXT_No>", 204, 182, 132, 46, 49}},
      {dkOkCancel, {"<TEXT_Ok>", 64, 182, 132, 46, 49}, {"<TEXT_Cancel>", 204, 182, 132, 46, 49}},
      {dkContinueNewGame, {"<TEXT_Continue>", 41, 182, 158, 52, 46}, {"<TEXT_NewGame>", 201, 182, 158, 52, 46}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kind));
    // No box variable is given, so nothing has to be cleared when the box is removed below. The
    // empty title must produce no label.
    auto* box = Make<TW_Dialog>(*screen, nullptr, "", "", c.kind);
    const TButtonMaster& g = *box->ButtonMaster;
    EXPECT_EQ(g.ButtonCount, c.b1.caption ? 2 : 1);
    EXPECT_EQ(g.ActiveIndex, 0);
    EXPECT_EQ(box->TitleLabel, nullptr);
    for (int32_t i = 0; i < g.ButtonCount; ++i) {
      const Place& p = i == 0 ? c.b0 : c.b1;
      const TButtonRec& b = g.Buttons[i];
      ASSERT_NE(b.Sprite, nullptr);
      // Rect is in screen coordinates; taking the panel's corner away keeps the table independent
      // of where the panel stands.
      EXPECT_EQ(b.Rect.X - box->Panel->X, p.x) << i;
      EXPECT_EQ(b.Rect.Y - box->Panel->Y, p.y) << i;
      EXPECT_EQ(b.Rect.Width, p.w) << i;
      EXPECT_EQ(b.Rect.Height, p.h) << i;
      EXPECT_EQ(b.TextureBase, p.texture) << i;
      EXPECT_EQ(b.Sprite->TexIndex, p.texture) << i;
      ASSERT_NE(b.CaptionLabel, nullptr);
      EXPECT_EQ(b.CaptionLabel->Text, p.caption) << i;
    }
    screen->RemoveChild(box, false);
  }
  auto* ok = Make<TW_Dialog>(*screen, nullptr, "t", "", dkOk);
  Press(root, 39);  // one button: the arrows leave it active
  EXPECT_EQ(ok->ButtonMaster->ActiveIndex, 0);
}

// The sub-window, not the screen beneath it, has to get the input back. The second opening works
// only if No has cleared ExitDialog, and there Enter alone means Yes, the button active at the
// start.
TEST_F(Dialogs, ExitDialogNoGivesInputBackYesQuits) {
  auto* sub = Make<TW_Opener>(*screen);  // a sub-window is current when the box opens
  OpenExitDialog();
  ASSERT_NE(ExitDialog, nullptr);
  EXPECT_EQ(CurrentWindow, ExitDialog);
  Press(root, 39);
  Press(root, 13);  // No
  EXPECT_EQ(ExitDialog, nullptr);
  EXPECT_EQ(CurrentWindow, sub);
  EXPECT_EQ(AppCommand, 0);

  OpenExitDialog();
  Press(root, 13);  // Yes
  EXPECT_EQ(AppCommand, 1);
  EXPECT_EQ(ForcedQuit, 1);
}

// Esc picks the last button: index 0 of one, index 1 of two. The continue/new game box ignores it
// and stays open.
TEST_F(Dialogs, EscAnswersWithCancelNoOrOk) {
  struct Case {
    TDialogKind kind;
    int32_t answer;  // -1: Esc is not taken
  } cases[] = {{dkOk, 0}, {dkYesNo, 1}, {dkOkCancel, 1}, {dkContinueNewGame, -1}};
  for (const auto& c : cases) {
    screen->answers.clear();
    auto* box = Make<TW_Dialog>(*screen, &screen->Box, "t", "", c.kind);
    Press(root, 27);
    if (c.answer < 0) {
      EXPECT_TRUE(screen->answers.empty());
      // An unanswered box does not close itself, and left here it would still be open when the
      // exit dialog comes.
      screen->RemoveChild(box, false);
    } else {
      ASSERT_EQ(screen->answers.size(), 1u) << int(c.kind);
      EXPECT_EQ(screen->answers[0].second, c.answer);
    }
  }
  OpenExitDialog();
  Press(root, 27);  // Esc in the exit dialog is No
  EXPECT_EQ(ExitDialog, nullptr);
  EXPECT_EQ(AppCommand, 0);
}

// Esc while the press of Enter still runs answers the box as Esc alone does, once.
TEST_F(Dialogs, EscDuringThePressOfEnterAnswersWithCancelNoOrOk) {
  struct Case {
    TDialogKind kind;
    int32_t answer;
  } cases[] = {{dkOk, 0}, {dkYesNo, 1}, {dkOkCancel, 1}};
  // For dkYesNo the running press would answer 0, so the expected 1 shows that Esc replaced it.
  // For dkOk both keys give 0, and there the count of one answer shows that the press did not
  // answer a second time.
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kind));
    screen->answers.clear();
    Make<TW_Dialog>(*screen, &screen->Box, "t", "", c.kind);
    Press(root, 13, 3);  // Enter: the first button's press runs for 8 ticks
    EXPECT_TRUE(screen->answers.empty());
    Press(root, 27);
    ASSERT_EQ(screen->answers.size(), 1u);
    EXPECT_EQ(screen->answers[0].second, c.answer);
    EXPECT_EQ(screen->Box, nullptr);
  }
  OpenExitDialog();
  Press(root, 13, 3);  // Yes pressed ...
  Press(root, 27);     // ... and Esc turns it into No: the program goes on
  EXPECT_EQ(ExitDialog, nullptr);
  EXPECT_EQ(AppCommand, 0);
  EXPECT_EQ(ForcedQuit, 0);
  EXPECT_EQ(CurrentWindow, screen);
}

TEST_F(Dialogs, CloseRoutingOpensOneExitDialog) {
  TRootShell shell;
  CoreLinks.Shell().OpenExitDialog();
  TW_ExitDialog* first = ExitDialog;
  ASSERT_NE(first, nullptr);
  // The same pointer alone would not reveal a second box added to the root, so the children are
  // counted too.
  int32_t children = root->ChildCount;
  CoreLinks.Shell().OpenExitDialog();
  EXPECT_EQ(ExitDialog, first);
  EXPECT_EQ(root->ChildCount, children);
}
