#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uKeyChars.h"
#include "core/uLanguage.h"
#include "core/uOptions.h"
#include "core/uSound.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "platform/win/Window.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "tests/core/FakeAudio.h"
#include "tests/render/RenderFixtures.h"
#include "ui/uTextInput.h"

using namespace selv;
using rendertest::RenderEnv;

namespace {

// Latin small letters, the space and the Russian й; every glyph 8 pixels wide.
const std::string kCharset = std::string("abcdefghijklmnopqrstuvwxyz ") + "\xE9";

class TextEntry : public testing::Test {
 protected:
  void SetUp() override {
    TItfData d;
    d.Charset = kCharset;
    d.LineHeight = 12;
    for (size_t i = 0; i < kCharset.size(); ++i) d.Glyphs[i] = {int32_t(8 * (i % 8)), int32_t(10 * (i / 8)), 8, 10, 0, 0};
    env_.Dir.Write("Fonts/Entry.itf", WriteItf(d));
    env_.Dir.Write("Fonts/Entry.tga", rendertest::TgaBytes(64, 64, std::vector<uint32_t>(64 * 64, 0xFFFFFFFF)));
    env_.Dir.Write("Sound/Snd/descr.txt", "Typing.wav\r\n");
    env_.Dir.Write("Sound/Snd/Typing.wav", std::string(16, 'x'));
    env_.Dir.Write("Sound/Mus/descr.txt", "");
    font_ = new TIndexedTextureFont(FontsDir + "\\Entry.itf");
    font_->RestoreDeviceObjects();
    depot_ = new TSoundDepot(volume_, volume_, audio_);
    TTextInputParams p;
    p.Width = PixelsToUnits(212);
    p.Height = PixelsToUnits(30);
    p.MaxLength = 11;
    input_ = Make<TTextInput>(holder_, p);
    input_->Label = Make<TTexLabel>(*input_, font_, -2, "");
    input_->Caret = Make<TTexRect>(*input_);
    TimeFactor = 1;
  }
  void TearDown() override {
    holder_.FreeChildren();
    FreeObject(depot_);
    FreeObject(font_);
  }
  // Typing sounds since the last call.
  int Sounds() {
    int n = 0;
    for (const std::string& c : audio_.Take()) n += c.rfind("SamplePlay(1,", 0) == 0;
    return n;
  }

  RenderEnv env_;
  testsupport::Override<uint8_t> sound_{Options.SoundEnabled, uint8_t(1)};
  FakeAudio audio_;
  float volume_ = 1;
  TSoundDepot* depot_ = nullptr;
  TIndexedTextureFont* font_ = nullptr;
  TMaster holder_;
  TTextInput* input_ = nullptr;
};

}  // namespace

TEST_F(TextEntry, EditTable) {
  struct Case {
    const char* text;
    int32_t caret;
    uint16_t key;
    const char* after;
    int32_t caretAfter;
    bool result;
  } cases[] = {
      {"abd", 2, 67, "abcd", 3, false},              // C typed in the middle
      {"abcdefghijk", 11, 76, "abcdefghijk", 11, false},  // at the limit: nothing, the sound still plays
      {"ab", 2, plat::VK_SPACE, "ab ", 3, true},
      {"", 0, plat::VK_BACK, "", 0, true},            // Backspace on an empty entry
      {"abc", 1, plat::VK_BACK, "bc", 0, true},
      {"abc", 3, plat::VK_DELETE, "abc", 3, true},    // Delete at the end
      {"abc", 0, plat::VK_DELETE, "bc", 0, true},
      {"abc", 0, plat::VK_LEFT, "abc", 0, true},
      {"abc", 3, plat::VK_RIGHT, "abc", 3, true},
      {"abc", 1, plat::VK_RIGHT, "abc", 2, true},
      {"abc", 3, plat::VK_RETURN, "abc", 3, false},
      {"abc", 3, plat::VK_ESCAPE, "abc", 3, false},
      {"abc", 3, 186, "abc", 3, false},               // ';' is not in the font
      {"abc", 3, plat::VK_F1, "abc", 3, false},       // no character on the key
      {"abc", 9, 65, "abca", 9, false},              // a caret past the end types at the end and stays
  };
  for (const Case& c : cases) {
    input_->SetText(c.text);
    input_->CaretPos = c.caret;
    Sounds();
    EXPECT_EQ(input_->HandleKey(c.key), c.result) << c.text << " key " << c.key;
    EXPECT_EQ(input_->GetText(), c.after) << c.text << " key " << c.key;
    EXPECT_EQ(input_->Label->Text, c.after);
    EXPECT_EQ(input_->CaretPos, c.caretAfter) << c.text << " key " << c.key;
    EXPECT_EQ(Sounds(), 1) << "every key plays the typing sound";
  }
}

TEST_F(TextEntry, LayoutOfTheLanguageAndTheFontDecideTheCharacter) {
  TLang lang;  // the files are missing: an English table
  lang.LangIndex = klRussian;
  input_->SetText("");
  input_->CaretToEnd();
  input_->HandleKey(81);  // Q: й
  input_->HandleKey(65);  // A: ф, which the font lacks
  EXPECT_EQ(input_->GetText(), "\xE9");
  lang.LangIndex = klGerman;
  input_->HandleKey(89);  // Y on a German keyboard prints z
  EXPECT_EQ(input_->GetText(), "\xE9z");
}

TEST_F(TextEntry, SetTextCutsAtTheLimitAndLeavesTheCaret) {
  input_->SetText("abc");
  input_->CaretToEnd();
  input_->SetText("abcdefghijklmnop");
  EXPECT_EQ(input_->GetText(), "abcdefghijk");
  EXPECT_EQ(input_->CaretPos, 3);
  input_->CaretPos = 14;
  input_->SetText("ab");
  EXPECT_EQ(input_->CaretPos, 14);  // stays until the next caret operation
  input_->HandleKey(plat::VK_LEFT);
  EXPECT_EQ(input_->CaretPos, 14);  // 13 is still outside the text
  input_->CaretToEnd();
  EXPECT_EQ(input_->CaretPos, 2);
}

TEST_F(TextEntry, CaretBlinksAndStandsAfterTheTypedCharacters) {
  input_->SetText("abc");
  input_->CaretPos = 2;
  std::vector<bool> shown;
  for (int t = 0; t < 41; ++t) {
    holder_.Update();
    shown.push_back(input_->Caret->Visible);
  }
  // Age is counted after the step: the step of tick t sees age t.
  EXPECT_TRUE(shown[0]);
  EXPECT_TRUE(shown[19]);
  EXPECT_FALSE(shown[20]);
  EXPECT_FALSE(shown[39]);
  EXPECT_TRUE(shown[40]);
  // Two glyphs of 8 pixels with -2 spacing between them: 14 pixels right of the label's left edge.
  float w, h;
  font_->TextExtent("ab", input_->Label->Spacing, w, h);
  EXPECT_EQ(UnitsToPixels(w), 14);
  EXPECT_NEAR(input_->Caret->GetLeft(), input_->Label->GetLeft() + w + HalfPixel, UnitsPerPixel * 0.51);
}
