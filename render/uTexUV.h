#pragma once
#include <cstdint>
#include <string>

// Texture coordinates of the sprite-sheet cells: the shared UV tables that the texture sets fill.
namespace selv {

// Indices of the texture table (uTex) that hold known sheets.
enum : int32_t {
  txParticles = 3,
  txChips = 10,
  txGlares1 = 11,
  txGlares2 = 12,
  txFields = 13,
  txBonuses = 14,
  txFishes1 = 15,
  txFishes2 = 16,
  txFishes3 = 17,
  txCursors = 18,
  txCursorHammerPassive = 30,
  txCursorHammerActive = 31,
  txMainMenuButtonStart = 45,
  txMainMenuButtonOptions = 46,
  txMainMenuButtonHiScores = 47,
  txMainMenuButtonAbout = 48,
  txMainMenuButtonExit = 49,
  txGameMenuButton = 50,
  txMainMenuButtonBig = 51,
  txOptionsMusicMark = 70,
  txOptionsMusicTrack = 71,
  txYourNameCursor = 72,
  txPlayerMarker = 73,
  txMapMarkDone = 74,
  txMapMarkCurrent = 75,
  txMapMarkVirgin = 76,
  txGameTimer = 77,
  txArtefactsControls = 78,
  txGameLabelPanel = 79,
  txHearts = 80,
  txActSel = 81,
  txIHelpArrows = 82,
  txIHelp = 83,
  txLogoBlick = 84,
  txResCreatorBack0 = 85,
  txSandLight = 179,
};

// Texture coordinates of a rectangle's top-left (U1, V1) and bottom-right (U2, V2) corners.
struct TUVRect {
  float U1 = 0, V1 = 0, U2 = 0, V2 = 0;
};

constexpr int32_t kParticleUVMax = 256;

// Views into the open session's state (render/uRenderContext.h).
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern TUVRect (&ParticleUV)[kParticleUVMax];
extern int32_t& ParticleUVCount;
extern TUVRect (&ChipUV)[37];   // entries 1..36; 0 stays zero
extern TUVRect (&GlareUV)[37];  // entries 0..35; 36 stays zero
extern TUVRect (&Glare2UV)[37];
extern TUVRect (&FieldUV)[36];
extern TUVRect (&BonusUV)[36];
extern TUVRect (&LabelPanelUV)[3];
extern TUVRect (&HeartUV)[4];
extern TUVRect (&ActSelUV)[2];
extern TUVRect (&ArrowUV)[4];
extern TUVRect (&IHelpUV)[11];
extern TUVRect (&CursorUV)[4];
extern TUVRect (&Fish1UV)[32];
extern TUVRect (&Fish2UV)[32];
extern TUVRect (&Fish3UV)[32];
extern TUVRect (&SandLightUV)[16];
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// (x / texWidth, y / texHeight, (x + width) / texWidth, (y + height) / texHeight).
void PixelRectToUV(int32_t x, int32_t y, int32_t width, int32_t height, int32_t texWidth, int32_t texHeight,
                   TUVRect& uv);

// Fills the UV tables that belong to a texture index, right after that texture is loaded;
// indices without a table leave everything as it is. The tables are never cleared within a session.
void FillUVTablesFor(int32_t texIndex);

// Reads a particle rectangle file ("x1 y1 x2 y2" in pixels of a 256-pixel sheet per line) into
// consecutive entries from 0; count := the number read (at most maxCount). A missing file is
// reported and leaves table and count as they were.
void LoadUVFromFile(const std::string& fileName, TUVRect* table, int32_t& count, int32_t maxCount = kParticleUVMax);

}  // namespace selv
