#pragma once
#include <cstdint>
#include <string>

// The picture of the game window for the screen transitions.
namespace selv {

// Writes the frame last shown to tgaFile: a 32-bit TGA of the back buffer's size, alpha 255,
// bottom row first, appearing in one rename. The back buffer is the device's own off-screen
// target, which Present leaves as it was, so between two frames it holds the frame on screen.
// On failure (no device, a failed read, an image too large, a file that cannot be written) it
// logs one line, removes any older capture of that name, so that the next screen starts without
// a transition, and answers false; it never throws.
bool CaptureWindowToTga(const std::string& tgaFile) noexcept;

// Grows by one at every capture, made or failed: a fade that notes it when it starts knows
// afterwards whether the capture file it showed has been replaced by a newer one.
uint64_t CaptureSerial() noexcept;

}  // namespace selv
