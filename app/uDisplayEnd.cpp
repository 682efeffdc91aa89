/*
 * Remembers whether the root's player data is loaded and not yet saved, so that the loss of the X
 * server stores the level and the data only in that span.
 */
#include "app/uDisplayEnd.h"

#include "core/uCoreLinks.h"
#include "core/uErrorLog.h"
#include "platform/win/DisplayEnd.h"

namespace selv {

namespace {
TRootDataWatch* g_data = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the program's root data, read by the display's end handler

void AtDisplayEnd() {
  const bool held = g_data && g_data->Held();
  LogLine(held ? "Project: The X server has gone: the running level and Game.dat are saved and the game ends"
               : "Project: The X server has gone: the game ends");
  if (!held) return;
  CoreLinks.Shell().SaveGameOnExit();
  g_data->Save();
}
}  // namespace

void TRootDataWatch::Load() {
  data_.Load();
  held_ = true;
}

void TRootDataWatch::Save() {
  // Cleared before the write, so a display end during it finds nothing held and starts no second
  // save.
  held_ = false;
  data_.Save();
}

void SaveAtDisplayEnd(TRootDataWatch& data) {
  g_data = &data;
  plat::OnDisplayEnd(AtDisplayEnd);
}

}  // namespace selv
