#pragma once
#include <string>
#include <vector>

// What the graphics device found that the bench's frame log writes (SELV_FRAME_LOG): a line each,
// taken by the program after a present. The oldest go once kMostFrameNotes wait.
namespace plat::gfx {

constexpr size_t kMostFrameNotes = 64;
void NoteFrameFinding(std::string line);
std::vector<std::string> TakeFrameFindings();

}  // namespace plat::gfx
