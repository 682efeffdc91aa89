#pragma once
#include <cstdint>

// The mouse cursor a control asks for during a frame. The cursor object shows the last wish of a
// frame at the start of the next one and then resets it to ckNormal.
namespace selv {

enum TCursorKind : uint8_t { ckNormal = 0, ckHover = 1, ckPressed = 2 };

extern TCursorKind RequestedCursor;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the cursor asked for this frame, read by the cursor object after the screens have updated

// The last call in a frame wins.
inline void RequestCursor(TCursorKind kind) { RequestedCursor = kind; }

}  // namespace selv
