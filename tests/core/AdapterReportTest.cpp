/*
 * Checks the text that selv::AdapterReport appends to a log, using an in-memory graphics object
 * whose adapter data each test fills in. One test compares the complete file, so a change in
 * spacing, order or line ends fails it; the other covers the cut-off of a long mode list and a
 * path in a folder that does not exist.
 */
#include <gtest/gtest.h>

#include "core/uAdapter.h"
#include "core/uOptions.h"
#include "platform/gfx/MemoryDevice.h"
#include "tests/support/TestSupport.h"

using namespace plat::gfx;

namespace {

// Lets the expected text be written with plain \n, while the log itself uses \r\n. Input that
// already held \r\n would get a second \r.
std::string Crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(AdapterReport, GoldenBlockForAFakeAdapter) {
  testsupport::TempDataDir tmp;
  MemoryObject obj;
  AdapterDesc& a = obj.Adapter;
  a.identifier.Description = "  Fake Adapter 3000 ";
  a.identifier.Driver = " fake.drv";
  a.identifier.DriverVersionHigh = (6u << 16) | 14u;
  a.identifier.DriverVersionLow = (10u << 16) | 4523u;
  // Five modes give four lines: the second differs from the first only in refresh rate and is
  // dropped, while the last stays because its format differs.
  a.modes = {{800, 600, 60, FMT_X8R8G8B8}, {800, 600, 75, FMT_X8R8G8B8}, {640, 480, 60, FMT_R5G6B5},
             {1024, 768, 60, FMT_X8R8G8B8}, {800, 600, 60, FMT_R5G6B5}};
  a.caps = Caps{};
  a.caps.DeviceType = 1;
  // These fields come out as raw 32-bit words: 0x80000 is the fourth, 4096 the 23rd as $00001000,
  // and 1.0f the 53rd as its float bits $3F800000.
  a.caps.Caps2 = 0x80000;
  a.caps.MaxTextureWidth = 4096;
  a.caps.MaxPixelShaderValue = 1.0f;
  a.displayFormats = {FMT_X8R8G8B8};
  // Given in the reverse of the expected order, which shows that the report does not follow this
  // list.
  a.textureFormats = {FMT_A4R4G4B4, FMT_A8R8G8B8};
  a.renderTargetFormats = {FMT_X8R8G8B8};

  tmp.Write("Report.log", "before\r\n");
  selv::AdapterReport("Report.log", obj);
  const std::string expected = Crlf(
      "before\n"
      "\n"
      "//----------- START Adapter information -----------//\n"
      "\n"
      "####  Adapter identifier:\n"
      "Fake Adapter 3000\n"
      "fake.drv\n"
      "DriverVersion: 6.14.10.4523\n"
      "\n"
      "####  Display modes:\n"
      "800x600     X8R8G8B8\n"
      "640x480     R5G6B5\n"
      "1024x768    X8R8G8B8\n"
      "800x600     R5G6B5\n"
      "\n"
      "####  D3D Caps:\n"
      "$00000001  $00000000  $00000000  $00080000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000\n"
      "$00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000\n"
      "$00000000  $00000000  $00001000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000\n"
      "$00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000\n"
      "$00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000  $00000000\n"
      "$00000000  $00000000  $3F800000  \n"
      "\n"
      "####  Display formats:\n"
      "Adapter     = D3DADAPTER_DEFAULT\n"
      "Device type = D3DDEVTYPE_HAL\n"
      "  Display       BackBuffer      Windowed  Result    \n"
      "  X8R8G8B8      X8R8G8B8          fs        Ok      \n"
      "  X8R8G8B8      X8R8G8B8          Win       Ok      \n"
      "\n"
      "####  Back buffer formats:\n"
      "  Back: X8R8G8B8\n"
      "    Render target formats:\n"
      "      X8R8G8B8\n"
      "    Texture formats:\n"
      "      A8R8G8B8\n"
      "      A4R4G4B4\n"
      "\n"
      "//------------- END Adapter information -----------//\n"
      "\n");
  EXPECT_EQ(tmp.Read("Report.log"), expected);
}

TEST(AdapterReport, KeepsAtMostTheModeLimitAndFailsOnAnUnwritableFile) {
  testsupport::TempDataDir tmp;
  MemoryObject obj;
  obj.Adapter.modes.clear();
  // The widths all differ, so no mode is dropped as a repeat. Width 100 + i ties a line to its
  // index: i = 1000 gives 1100x100, the last one kept.
  for (uint32_t i = 0; i < selv::kMaxReportModes + 50; ++i) obj.Adapter.modes.push_back({100 + i, 100, 60, FMT_X8R8G8B8});
  selv::AdapterReport("R.log", obj);
  std::string text = tmp.Read("R.log");
  EXPECT_NE(text.find("1100x100    X8R8G8B8\r\n"), std::string::npos);  // the 1001st
  EXPECT_EQ(text.find("1101x100"), std::string::npos);
  EXPECT_THROW(selv::AdapterReport("NoSuchFolder/x/R.log", obj), std::runtime_error);
}

}  // namespace
