/*
 * Keeps surface, texture and vertex buffer contents in system memory and hands out pointers to
 * them through lock and unlock pairs. A texture level or vertex buffer takes memory only when
 * first needed, while a lockable surface that is not the back buffer takes its own at
 * construction. Texture and buffer locks go through the device's trace, which can refuse them, and
 * its hooks tell the back-end about each lock and unlock. Every destructor reports to the device
 * through Forget while dev_ is set.
 */
#include <string>

#include "platform/gfx/DeviceBase.h"

// The resources both back-ends share: surfaces, textures and vertex buffers kept in memory.
namespace plat::gfx {

SurfaceImpl::SurfaceImpl(DeviceBase* dev, uint32_t w, uint32_t h, Format f, bool lockable, bool backBuffer)
    : dev_(dev), width_(w), height_(h), format_(f), lockable_(lockable), backBuffer_(backBuffer) {
  // A format with no pixel size counts as 4 bytes here, and LockRect must use the same fallback or
  // its pitch would not match this memory.
  int32_t bpp = FormatPixelBytes(f);
  if (lockable && !backBuffer) bits_.assign(static_cast<size_t>(w) * h * (bpp ? bpp : 4), 0);
}
SurfaceImpl::~SurfaceImpl() {
  if (dev_) dev_->Forget(this);
}
HRESULT SurfaceImpl::GetDesc(SurfaceDesc& d) {
  d.Format = format_;
  d.Type = RTYPE_SURFACE;
  d.Usage = USAGE_RENDERTARGET;
  d.Pool = POOL_DEFAULT;
  d.Width = width_;
  d.Height = height_;
  return OK;
}
HRESULT SurfaceImpl::LockRect(LockedRect& l) {
  if (!lockable_ || backBuffer_ || locked_) return ERR_INVALIDCALL;
  int32_t bpp = FormatPixelBytes(format_);
  l.Pitch = static_cast<int32_t>(width_) * (bpp ? bpp : 4);
  l.Bits = bits_.data();
  locked_ = true;
  return OK;
}
HRESULT SurfaceImpl::UnlockRect() {
  if (!locked_) return ERR_INVALIDCALL;
  locked_ = false;
  return OK;
}

// dev must not be null here, since the serial and the row padding come from it.
TextureImpl::TextureImpl(DeviceBase* dev, uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, Format f,
                         uint32_t pool)
    : dev_(dev), usage_(usage), pool_(pool), format_(f), serial_(dev->nextSerial_++) {
  uint32_t maxLevels = 1;
  // One level per halving of the longer side: 256x64 gives 9, and the heights stay at 1 once 64
  // has been halved away.
  for (uint32_t s = w > h ? w : h; s > 1; s >>= 1) ++maxLevels;
  if (levels == 0 || levels > maxLevels) levels = maxLevels;
  int32_t bpp = FormatPixelBytes(f);
  for (uint32_t i = 0; i < levels; ++i) {
    Level lv;
    lv.width = w > 1 ? w : 1;
    lv.height = h > 1 ? h : 1;
    lv.pitch = static_cast<int32_t>(lv.width) * bpp + static_cast<int32_t>(dev->pitchPadding_);
    levels_.push_back(std::move(lv));
    w >>= 1;
    h >>= 1;
  }
}
TextureImpl::~TextureImpl() {
  if (dev_) dev_->Forget(this);
}
// Counts every level at full size, whether or not its memory is allocated yet.
uint64_t TextureImpl::Bytes() const {
  uint64_t n = 0;
  for (const Level& l : levels_) n += static_cast<uint64_t>(l.pitch) * l.height;
  return n;
}
HRESULT TextureImpl::GetLevelDesc(uint32_t level, SurfaceDesc& d) {
  if (level >= levels_.size()) return ERR_INVALIDCALL;
  d.Format = format_;
  d.Type = RTYPE_SURFACE;
  d.Usage = usage_;
  d.Pool = pool_;
  d.Width = levels_[level].width;
  d.Height = levels_[level].height;
  return OK;
}
HRESULT TextureImpl::LockRect(uint32_t level, LockedRect& l) {
  if (level >= levels_.size() || levels_[level].locked) return ERR_INVALIDCALL;
  // The trace comes before any change, so a refused lock leaves the level unlocked.
  if (dev_ && dev_->tracing_) {
    HRESULT r = dev_->Trace("LockRect", "T" + std::to_string(serial_) + ", " + std::to_string(level));
    if (r < 0) return r;
  }
  Level& lv = levels_[level];
  // The hook may fill bits itself, hence the second test for empty below.
  if (lv.bits.empty() && dev_) dev_->TextureLocking(this, level);
  // A level never written reads as zeros.
  if (lv.bits.empty()) lv.bits.assign(static_cast<size_t>(lv.pitch) * lv.height, 0);
  lv.locked = true;
  l.Pitch = lv.pitch;
  l.Bits = lv.bits.data();
  return OK;
}
HRESULT TextureImpl::UnlockRect(uint32_t level) {
  if (level >= levels_.size() || !levels_[level].locked) return ERR_INVALIDCALL;
  levels_[level].locked = false;
  // Set even if the caller wrote nothing, and before the hook, which sees the level unlocked and
  // filled.
  levels_[level].filled = true;
  if (dev_) dev_->TextureUnlocked(this, level);
  return OK;
}

VertexBufferImpl::VertexBufferImpl(DeviceBase* dev, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool)
    : dev_(dev), length_(length), usage_(usage), fvf_(fvf), pool_(pool) {}
VertexBufferImpl::~VertexBufferImpl() {
  if (dev_) dev_->Forget(this);
}
HRESULT VertexBufferImpl::Lock(uint32_t offset, uint32_t size, uint8_t*& data) {
  data = nullptr;
  // Subtracting avoids the 32-bit wrap of offset + size: with length 100 and offset 60, a size of
  // 50 fails against 40.
  if (locked_ || offset > length_ || size > length_ - offset) return ERR_INVALIDCALL;
  if (dev_ && dev_->tracing_) {
    HRESULT r = dev_->Trace("VB.Lock", std::to_string(offset) + ", " + std::to_string(size));
    if (r < 0) return r;
  }
  locked_ = true;
  // A size of 0 locks the rest of the buffer.
  const uint64_t end = size ? static_cast<uint64_t>(offset) + size : length_;
  data = Reach(end) + offset;
  if (dev_) dev_->VertexBufferLocked(this, offset, static_cast<uint32_t>(end));
  return OK;
}
// Growing keeps the old bytes but may move them, so pointers from an earlier call can go stale.
uint8_t* VertexBufferImpl::Reach(uint64_t end) {
  if (end > bits_.size()) bits_.resize(static_cast<size_t>(end), 0);
  return bits_.data();
}
HRESULT VertexBufferImpl::Unlock() {
  if (!locked_) return ERR_INVALIDCALL;
  locked_ = false;
  if (dev_) dev_->VertexBufferUnlocked(this);
  return OK;
}

}  // namespace plat::gfx
