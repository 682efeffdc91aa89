#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/D3DApp.h"
#include "core/uMaster.h"
#include "platform/gfx/MemoryDevice.h"
#include "tests/support/TestSupport.h"
#include "ui/uGroup.h"
#include "ui/uW_Menu.h"

// The real root on the memory device in a fresh data folder, with a recording window for every
// screen code; shared by the root's tests and the game's tests of what it plugs into the root.
namespace uitest {

struct CountingGroup : selv::TGroup {
  std::vector<uint8_t> loads;
  void LoadTextureSet(uint8_t set) override { loads.push_back(set); }
};

struct TW_Fake : selv::TW_Menu {
  uint8_t code;
  explicit TW_Fake(uint8_t c) : code(c) {}
  bool HandleKey(uint16_t) override { return true; }
};

class RootFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace selv;
    setenv("SELV_HEADLESS_BOXES", "1", 1);
    setenv("SELV_VIEWER_SOCKET", (dir.Path() + "/none").c_str(), 1);
    ClearScreenFactories();
    for (uint8_t c = 3; c <= 16; ++c)
      RegisterScreen(c, [this, c](TGroup& r, const TScreenArgs& a) {
        made.push_back(a);
        return Make<TW_Fake>(r, c);
      });
    plat::gfx::PresentParams pp;
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = plat::gfx::FMT_X8R8G8B8;
    memDevice = new plat::gfx::MemoryDevice(pp);
    Device = memDevice;
    root = new CountingGroup();
  }
  void TearDown() override {
    using namespace selv;
    FreeObject(root);
    Device = nullptr;
    plat::gfx::SafeRelease(memDevice);
    ClearScreenFactories();
    CurrentWindow = nullptr;
    testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
    testsupport::RestoreEnv("SELV_HEADLESS_BOXES");
  }
  // The newest screen window (the cursor object is a child of the root as well).
  TW_Fake* LastScreen() {
    for (selv::TBasic* c = root->LastChild; c; c = c->Prev)
      if (auto* f = dynamic_cast<TW_Fake*>(c)) return f;
    return nullptr;
  }
  int32_t Windows() {
    int32_t n = 0;
    for (selv::TBasic* c = root->FirstChild; c; c = c->Next) n += dynamic_cast<selv::TW_Menu*>(c) != nullptr;
    return n;
  }
  testsupport::TempDataDir dir;
  std::vector<std::string> walkLog;      // outlives the root, whose nodes write to it
  std::vector<selv::TScreenArgs> made;  // the arguments each factory call got
  CountingGroup* root = nullptr;
  plat::gfx::MemoryDevice* memDevice = nullptr;
};

}  // namespace uitest
