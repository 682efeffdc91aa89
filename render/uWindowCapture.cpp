#include "render/uWindowCapture.h"

#include <exception>
#include <vector>

#include "core/D3DApp.h"
#include "core/uErrorLog.h"
#include "core/uPaths.h"
#include "render/uTGA.h"

namespace selv {

namespace {

uint64_t g_captureSerial = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): counts the window captures of the run; CaptureSerial() reads it

bool Fail(const std::string& tgaFile, const std::string& why) noexcept {
  LogLine("CaptureWindowToTga: " + why + " \"" + tgaFile + "\"");
  if (FileExists(tgaFile)) DeleteFileGame(tgaFile);
  return false;
}

}  // namespace

uint64_t CaptureSerial() noexcept { return g_captureSerial; }

bool CaptureWindowToTga(const std::string& tgaFile) noexcept {
  ++g_captureSerial;
  try {
    if (!Device) return Fail(tgaFile, "no device");
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    if (Device->ReadBackBuffer(px, w, h) < 0 || w == 0 || h == 0 || px.size() != static_cast<size_t>(w) * h)
      return Fail(tgaFile, "the back buffer cannot be read");
    TTgaImage img;
    CreateImage(img, static_cast<int32_t>(w), static_cast<int32_t>(h));
    for (size_t i = 0; i < px.size(); ++i) img.Px()[i] = px[i] | 0xFF000000u;
    std::vector<uint32_t>().swap(px);  // the file's bytes are made next
    SaveTga(tgaFile, img, 1);  // top row first in memory, bottom row first in the file
    return true;
  } catch (const std::exception& e) {
    return Fail(tgaFile, e.what());
  } catch (...) {
    return Fail(tgaFile, "failed");
  }
}

}  // namespace selv
