#include "ui/uFonts.h"

namespace selv {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the root's fonts, made and cleared by the root and read by every label
TIndexedTextureFont *FontWhiteCourier11 = nullptr, *FontBlackCourier11 = nullptr, *FontMenuTitle = nullptr,
                    *FontMenuStdButtons = nullptr, *FontMenuStdActButtons = nullptr, *FontMenuBigButtons = nullptr,
                    *FontMenuBigActButtons = nullptr, *FontMenuSubtitle = nullptr, *FontPlayerYellow = nullptr,
                    *FontPlayerGray = nullptr, *FontGameScore = nullptr, *FontGameScoreSmall = nullptr,
                    *FontWelcome = nullptr, *FontPlayer2 = nullptr, *FontHistory = nullptr, *FontHistory2 = nullptr,
                    *FontGame = nullptr, *FontInteractiveHelp = nullptr, *FontArts = nullptr;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace selv
