#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uBasic.h"
#include "core/uCoreLinks.h"
#include "core/uInput.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "platform/win/Window.h"
#include "tests/support/TestSupport.h"

using namespace selv;

TEST(KeySet, WholeSetComparison) {
  KeySet.Clear();
  KeySet.Include(plat::VK_CONTROL);
  KeySet.Include('X');
  EXPECT_TRUE(KeySetEquals({'X', plat::VK_CONTROL}));
  EXPECT_FALSE(KeySetEquals({plat::VK_CONTROL}));
  KeySet.Include(plat::VK_SHIFT);
  EXPECT_FALSE(KeySetEquals({'X', plat::VK_CONTROL}));
  EXPECT_TRUE(KeySetIntersects({plat::VK_SHIFT, 'Q'}));
  EXPECT_FALSE(KeySetIntersects({'Q'}));
  KeySet.Clear();
}

TEST(MyMouse, EventsLastOneFrame) {
  TMyMouse m;
  FrameCounter = 10;
  m.SetButton(plat::WM_RBUTTONDOWN);
  EXPECT_TRUE(m.Pressed(1));
  EXPECT_TRUE(m.IsDown(1));
  EXPECT_TRUE(m.ButtonChanged());
  EXPECT_FALSE(m.Pressed(2));
  FrameCounter = 11;
  EXPECT_FALSE(m.NextFrame());
  EXPECT_FALSE(m.Pressed(1));
  EXPECT_TRUE(m.IsDown(1));
  EXPECT_FALSE(m.ButtonChanged());
  m.SetPos(5, 7);
  EXPECT_TRUE(m.Moved());
  EXPECT_TRUE(m.InBox(5, 7, 1, 1));
  EXPECT_FALSE(m.InBox(0, 0, 5, 7));
  FrameCounter = 0;
}

// The messages of one pass, then what each of the following frame updates sees of the button:
// P pressed and down, D down, R released, - up and nothing.
TEST(MyMouse, AReleaseInThePassOfItsPressWaitsForTheNextPass) {
  struct Case {
    std::vector<uint32_t> msgs;  // left-button messages: 1 down, 2 up
    std::string seen;
  } cases[] = {
      {{1}, "PDD"},
      {{1, 2}, "PR-"},        // a whole click between two updates
      {{1, 2, 1}, "PDD"},     // the first release gives way to the second press
      {{1, 2, 1, 2}, "PR-"},  // two clicks in one pass count as one
      {{2}, "R--"},
  };
  for (const Case& c : cases) {
    for (int button : {0, 1}) {
      TMyMouse m;
      FrameCounter = 20;
      for (uint32_t msg : c.msgs) {
        const bool down = msg == 1;
        m.SetButton(button == 0 ? (down ? plat::WM_LBUTTONDOWN : plat::WM_LBUTTONUP)
                                : (down ? plat::WM_RBUTTONDOWN : plat::WM_RBUTTONUP));
      }
      std::string seen;
      for (int pass = 0; pass < 3; ++pass) {
        const bool changed = m.ButtonChanged();
        char s = m.Pressed(button) && m.IsDown(button) ? 'P' : m.Released(button) && !m.IsDown(button) ? 'R'
                                                         : m.IsDown(button)                         ? 'D'
                                                                                                    : '-';
        if (s == 'P' || s == 'R') {
          EXPECT_TRUE(changed) << c.seen << " pass " << pass;
        }
        seen += s;
        ++FrameCounter;
        m.NextFrame();
      }
      EXPECT_EQ(seen, c.seen) << "button " << button << ", " << c.msgs.size() << " messages";
      EXPECT_FALSE(m.IsDown(1 - button)) << "the other button stays up";
    }
  }
  FrameCounter = 0;
}

// Mouse messages, each dispatched as it arrives (d press, u release, m move), and frames ('|': the
// update, then the mouse's next pass). What each dispatch shows a handler of the button (P pressed,
// R released, - neither) and, in brackets, what each update sees: the press reaches one dispatch and
// every update of its pass, however the release and the moves fall.
TEST(MyMouse, APressIsShownToOneDispatchAndToTheUpdateOfItsPass) {
  struct Recorder : TBasic {
    std::string* Seen = nullptr;
    int Button = 0;
    void HandleMouse() override { *Seen += MyMouse->Pressed(Button) ? 'P' : MyMouse->Released(Button) ? 'R' : '-'; }
  };
  struct Case {
    const char* script;
    const char* seen;
  } cases[] = {
      {"d|u|", "P[P]R[R]"},
      {"du||", "P-[P]R[R]"},    // the release held back is dispatched with the next pass
      {"dm|u|", "P-[P]R[R]"},   // a move after the press
      {"mdmmu||", "-P---[P]R[R]"},
      {"d|mu|", "P[P]-R[R]"},
      {"dudu||", "P---[P]R[R]"},  // two clicks in one pass count as one
  };
  for (const Case& c : cases)
    for (int button : {0, 1}) {
      TMyMouse m;
      std::string seen;
      Recorder rec;
      rec.Seen = &seen;
      rec.Button = button;
      testsupport::Override<TMyMouse*> mouse{MyMouse, &m};
      testsupport::Override<TBasic*> window{CurrentWindow, &rec};
      testsupport::Override<TMaster*> root{RootGroup, nullptr};
      testsupport::Override<int32_t> frame{FrameCounter, 30};
      for (const char* p = c.script; *p; ++p) {
        switch (*p) {
          case 'd': m.SetButton(button == 0 ? plat::WM_LBUTTONDOWN : plat::WM_RBUTTONDOWN); break;
          case 'u': m.SetButton(button == 0 ? plat::WM_LBUTTONUP : plat::WM_RBUTTONUP); break;
          case 'm': m.SetPos(m.X + 1, 0); break;
          case '|':
            seen += std::string("[") + (m.Pressed(button) ? 'P' : m.Released(button) ? 'R' : '-') + "]";
            ++FrameCounter;
            MouseNextFrame();
            continue;
        }
        DispatchMouse();
      }
      EXPECT_EQ(seen, c.seen) << c.script << ", button " << button;
    }
}

TEST(MyMouse, InvalidButtonMessageIsLoggedAndStamped) {
  testsupport::TempDataDir d;
  setenv("SELV_HEADLESS_BOXES", "1", 1);
  setenv("SELV_VIEWER_SOCKET", (d.Path() + "/none").c_str(), 1);
  TMyMouse m;
  FrameCounter = 3;
  m.SetButton(plat::WM_MOUSEMOVE);
  EXPECT_EQ(m.ButtonFrame, 3);
  EXPECT_EQ(d.Read("Error.log"), "TMyMouse.SetButton error : Invalid WM_Button value\r\n");
  FrameCounter = 0;
  testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
  testsupport::RestoreEnv("SELV_HEADLESS_BOXES");
}
