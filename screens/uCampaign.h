#pragma once
#include <cstdint>
#include <string>

// The campaign's screens (map, story pages, high-score table, artefacts gallery) and what they share.
namespace selv {

class TButtonMaster;
class TMaster;
class TTexLabelEx;
class TW_Menu;
struct TTexLabelExParams;

// Registers the map, the story pages, the high-score table and the gallery with the root.
void RegisterCampaignScreens();

// The language table's text of a key (empty when the table lacks it).
std::string ScreenText(const std::string& key);

// The screens' button group at pixel origin (0, 0): captions re-fonted per state, the pressed
// offset and the standard looks with the given letter spacing. It becomes the window's ButtonMaster.
TButtonMaster* MakeScreenButtons(TW_Menu& window, int32_t letterSpacing);

// A label whose text block is placed at pixel (x, y) by its alignments, with one state block.
TTexLabelEx* MakePixelLabel(TMaster& owner, const TTexLabelExParams& params, int32_t x, int32_t y, int32_t block);

// The Yes/No box that asks before leaving for the main menu, a child of window, held in LeaveDialog.
void OpenLeaveDialog(TW_Menu& window);

}  // namespace selv
