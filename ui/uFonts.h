#pragma once

// The texture fonts the root loads; each is a child of the root (FontMenuSubtitle shares an object).
namespace selv {

class TIndexedTextureFont;

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the root's fonts, made and cleared by the root and read by every label
extern TIndexedTextureFont *FontWhiteCourier11, *FontBlackCourier11, *FontMenuTitle, *FontMenuStdButtons,
    *FontMenuStdActButtons, *FontMenuBigButtons, *FontMenuBigActButtons, *FontMenuSubtitle, *FontPlayerYellow,
    *FontPlayerGray, *FontGameScore, *FontGameScoreSmall, *FontWelcome, *FontPlayer2, *FontHistory, *FontHistory2,
    *FontGame, *FontInteractiveHelp, *FontArts;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace selv
