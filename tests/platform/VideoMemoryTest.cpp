#include <gtest/gtest.h>

#include "platform/gfx/VideoMemory.h"

// Mesa's software renderer reports its memory; a probe that silently read nothing would let
// every adapter pass the start-up dialog's memory limit unseen.
TEST(VideoMemory, SoftwareRendererReportsAtLeastFourMiB) {
  EXPECT_GE(plat::gfx::TotalVideoMemory(), uint64_t{4} << 20);
}
