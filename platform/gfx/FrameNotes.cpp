/*
 * A mutex-guarded queue of text lines shared by the whole process: one call appends, the other
 * takes all that wait.
 */
#include "platform/gfx/FrameNotes.h"

#include <mutex>
#include <utility>

namespace plat::gfx {

namespace {
struct Notes {
  std::mutex lock;
  std::vector<std::string> lines;
};
Notes& TheNotes() {
  static Notes n;
  return n;
}
}  // namespace

void NoteFrameFinding(std::string line) {
  Notes& n = TheNotes();
  const std::lock_guard<std::mutex> hold(n.lock);
  if (n.lines.size() >= kMostFrameNotes) n.lines.erase(n.lines.begin());
  n.lines.push_back(std::move(line));
}

std::vector<std::string> TakeFrameFindings() {
  Notes& n = TheNotes();
  const std::lock_guard<std::mutex> hold(n.lock);
  // Swapping in an empty list under the lock hands each line out once.
  return std::exchange(n.lines, {});
}

}  // namespace plat::gfx
