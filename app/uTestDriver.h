#pragma once
// Test-only drivers of the whole program, switched on by the environment; a player never sees
// them. Both feed the ordinary window-message path.
//
// SELV_AUTO_PLAYER=1: on the game screen, whenever the board is idle in play, a swap is chosen
// among the board's own moves (art pieces and bonuses included), the one that brings the
// artefact's pieces furthest down, and made by the mouse in click mode, one click at a time
// (press and release on one cell, then on its neighbour), going on from whatever cell the clicks
// left selected. With no move left, a hint bubble's Ok is clicked.
//
// SELV_SCREEN_SCRIPT=<file>: input fed by the screen on top and its age in frames
// (app/uScreenScript.h).
//
// SELV_ACCEPT_STARTUP_DIALOG=1: the start-up options dialog, run when there is no options file,
// is shown even with headless boxes and accepted as on a first start: Desktop stays chosen, Ok is
// pressed and its save question answered Yes, each on the dialog's own controls, so that the
// dialog's own save path writes the options file. A dialog not accepted within its time limit
// logs a line and closes without saving.
namespace selv {

// The code of the screen on top, 0 between screens; window: its window object.
int ScreenOnTop(const void** window = nullptr);

// Called once a frame after the present.
void TestDriversAfterPresent();

bool TestDriversWanted();

bool StartupDialogAcceptWanted();
void AcceptStartupDialog();

}  // namespace selv
