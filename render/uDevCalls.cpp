#include "render/uDevCalls.h"

#include <vector>

// Stand-in until the device layer is wired: textures and vertex buffers live in memory.
namespace selv {

struct TDevTexture {
  int32_t Refs = 1;
  int32_t Width = 0, Height = 0, Pitch = 0;
  std::vector<uint8_t> Bits;
};

struct TDevVertexBuffer {
  std::vector<uint8_t> Bytes;
};

int32_t DevCreateTexture(int32_t width, int32_t height, int32_t, uint32_t, TFormat format, int32_t, TDevTexture*& tex) {
  DevRelease(tex);
  int32_t b = FormatBytes(format);
  if (width <= 0 || height <= 0 || b == 0) return static_cast<int32_t>(0x8876086Cu);
  tex = new TDevTexture;
  tex->Width = width;
  tex->Height = height;
  tex->Pitch = width * b;
  tex->Bits.assign(static_cast<size_t>(tex->Pitch) * height, 0);
  return 0;
}

int32_t DevLockTexture(TDevTexture* tex, uint8_t*& bits, int32_t& pitch) {
  bits = tex->Bits.data();
  pitch = tex->Pitch;
  return 0;
}

int32_t DevUnlockTexture(TDevTexture*) { return 0; }

void DevRelease(TDevTexture*& tex) {
  if (tex && --tex->Refs == 0) delete tex;
  tex = nullptr;
}

void DevAddRef(TDevTexture* tex) {
  if (tex) ++tex->Refs;
}

int32_t DevCreateVertexBuffer(int32_t bytes, uint32_t, uint32_t, int32_t, TDevVertexBuffer*& vb) {
  DevRelease(vb);
  vb = new TDevVertexBuffer;
  vb->Bytes.assign(bytes, 0);
  return 0;
}

int32_t DevLockVertexBuffer(TDevVertexBuffer* vb, int32_t offset, int32_t, uint8_t*& data) {
  data = vb->Bytes.data() + offset;
  return 0;
}

int32_t DevUnlockVertexBuffer(TDevVertexBuffer*) { return 0; }

void DevRelease(TDevVertexBuffer*& vb) {
  delete vb;
  vb = nullptr;
}

int32_t DevSetStreamSource(int32_t, TDevVertexBuffer*, int32_t) { return 0; }
int32_t DevSetVertexShader(uint32_t) { return 0; }
int32_t DevSetTransform(int32_t, const TMatrix&) { return 0; }
int32_t DevDrawPrimitive(int32_t, int32_t, int32_t) { return 0; }
int32_t DevApplyBlock(int32_t) { return 0; }
int32_t DevSetTexture(int32_t, TDevTexture*) { return 0; }

}  // namespace selv
