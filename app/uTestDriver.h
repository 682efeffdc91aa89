#pragma once
// Test-only drivers of the whole program, switched on by the environment; a player never sees
// them. Both feed the ordinary window-message path, like the frame-numbered input script.
//
// SELV_AUTO_PLAYER=1: on the game screen, whenever the board is idle in play with nothing
// selected, the board's own move search picks a swap, and the swap is made by the mouse in click
// mode (press and release on one cell, then on its neighbour).
//
// SELV_SCREEN_SCRIPT=<file>: lines "<screen> <opening> <frame> <event> [args]" fed when the
// screen of that code has been open for <frame> frames, at its <opening>-th opening (1 the first,
// 0 every one; a new window object of the same screen is a new opening). Events as in the input script (keydown <vk>, keyup <vk>, mousemove <x> <y>,
// lbuttondown, lbuttonup, close), click <x> <y> (move, press, release on the next frame) and
// shot <file> (the back buffer as a TGA file).
namespace selv {

// The code of the screen on top, 0 between screens; window: its window object.
int ScreenOnTop(const void** window = nullptr);

// Called once a frame after the present.
void TestDriversAfterPresent();

bool TestDriversWanted();

}  // namespace selv
