// The one description of a vertex's layout that the device, coverage and the GL arrays read.
#include <gtest/gtest.h>

#include "platform/gfx/Types.h"

using namespace plat::gfx;

namespace {

TEST(VertexLayout, OffsetsFollowTheBitsAndOnlyDrawableCodesHaveAStride) {
  const struct {
    uint32_t fvf;
    bool rhw;
    uint32_t normalAt, diffuseAt, specularAt, texCoordAt, stride;
  } cases[] = {
      {FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1, true, 16, 16, 20, 20, 28},
      {FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEX1, false, 12, 24, 28, 28, 36},
      {FVF_XYZ | FVF_DIFFUSE | FVF_SPECULAR | FVF_TEX1, false, 12, 12, 16, 20, 28},
      {FVF_XYZ, false, 12, 12, 12, 12, 12},
      {FVF_XYZRHW | FVF_NORMAL | FVF_SPECULAR, true, 16, 28, 28, 32, 32},
      // Codes the device cannot draw: two texture sets, no position, a bit it does not know.
      {FVF_XYZ | FVF_DIFFUSE | 0x200, false, 12, 12, 16, 16, 0},
      {FVF_DIFFUSE | FVF_TEX1, false, 12, 12, 16, 16, 0},
      {FVF_XYZ | FVF_TEX1 | 0x1000, false, 12, 12, 12, 12, 0},
  };
  for (const auto& c : cases) {
    const VertexLayout l = VertexLayoutOf(c.fvf);
    EXPECT_EQ(l.rhw, c.rhw) << std::hex << c.fvf;
    EXPECT_EQ(l.normalAt, c.normalAt) << std::hex << c.fvf;
    EXPECT_EQ(l.diffuseAt, c.diffuseAt) << std::hex << c.fvf;
    EXPECT_EQ(l.specularAt, c.specularAt) << std::hex << c.fvf;
    EXPECT_EQ(l.texCoordAt, c.texCoordAt) << std::hex << c.fvf;
    EXPECT_EQ(l.stride, c.stride) << std::hex << c.fvf;
    EXPECT_EQ(FvfStride(c.fvf), static_cast<int32_t>(c.stride)) << std::hex << c.fvf;
  }
}

}  // namespace
