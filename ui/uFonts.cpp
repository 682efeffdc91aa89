#include "ui/uFonts.h"

namespace selv {

TIndexedTextureFont *FontWhiteCourier11 = nullptr, *FontBlackCourier11 = nullptr, *FontMenuTitle = nullptr,
                    *FontMenuStdButtons = nullptr, *FontMenuStdActButtons = nullptr, *FontMenuBigButtons = nullptr,
                    *FontMenuBigActButtons = nullptr, *FontMenuSubtitle = nullptr, *FontPlayerYellow = nullptr,
                    *FontPlayerGray = nullptr, *FontGameScore = nullptr, *FontGameScoreSmall = nullptr,
                    *FontWelcome = nullptr, *FontPlayer2 = nullptr, *FontHistory = nullptr, *FontHistory2 = nullptr,
                    *FontGame = nullptr, *FontInteractiveHelp = nullptr, *FontArts = nullptr;

}  // namespace selv
