/*
 * Keeps a texture's pixels and sampling parameters in GL in step with the device's texture and
 * stage state. Prepare is the path a draw takes: it binds the texture, sends level 0 if GL lacks
 * it, then sets filters and addressing through a shared sampler object or on the texture itself.
 * UploadLevel first settles a packing for the whole texture, then writes the level and records its
 * alpha, which Cover reports later. Reads, writes and parameter calls act on whatever texture is
 * bound to the active unit, so BindOn has to come before them.
 */
#include "platform/gfx/GlTextures.h"

namespace plat::gfx {

namespace {

// Any value not listed, including plain wrapping, repeats.
GLint GlWrap(uint32_t a) {
  switch (a) {
    case TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

// The GL formats of a one- or two-channel packing.
struct PackedFormat {
  GLint internal;
  GLenum format;
};
// Callers test IsChannelPacking first; the default branch would otherwise give a luminance format
// to pixels kept in the texture's own format.
PackedFormat PackedFormatOf(Packing p) {
  switch (p) {
    case kWhiteAlpha: return {GL_ALPHA8, GL_ALPHA};
    case kGrey: return {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA};
    default: return {GL_LUMINANCE8, GL_LUMINANCE};
  }
}

}  // namespace

// The level records are sized from the texture once, here, so they can be indexed by the same
// level numbers. The cast relies on no other kind of back-end data being attached to the texture.
GlTexture& GlOf(TextureImpl* t) {
  if (!t->backEnd) {
    auto g = std::make_unique<GlTexture>();
    g->levels.resize(t->levels_.size());
    t->backEnd = std::move(g);
  }
  return static_cast<GlTexture&>(*t->backEnd);
}

GlTextures::TexFormat GlTextures::FormatOf(Format f) const {
  switch (f) {
    case FMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case FMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case FMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case FMT_X1R5G5B5: return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    // Without GL_RGB565 the request falls back to five bits of green, while the pixels are still
    // handed over as 5-6-5.
    case FMT_R5G6B5: return {gl_.rgb565 ? GL_RGB565 : GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
  }
}

void GlTextures::BindOn(TextureImpl* t, uint32_t unit) {
  GlTexture& g = GlOf(t);
  if (!g.name) {
    gl_.GenTextures(1, &g.name);
    // A new GL object has GL's own defaults, so the record is set to values no real parameter
    // equals and the next Prepare sends each one it needs. The border's mark is 64 bits wide, so
    // opaque white, 0xFFFFFFFF, is not taken for "not given".
    g.min = g.mag = g.wrapS = g.wrapT = g.maxLevel = -1;
    g.border = ~0ull;
    g.packing = kAsFormat;
  }
  cache_.BindTexture(unit, g.name);
}

void GlTextures::DeleteName(TextureImpl* t) {
  // Leaves early so that GlOf does not make a record just to delete nothing.
  if (!t->backEnd) return;
  GlTexture& g = GlOf(t);
  if (g.name) gl_.DeleteTextures(1, &g.name);
  // GL may hand the same name out again; a binding still remembered under it would make the cache
  // skip a bind that is needed.
  cache_.ForgetTexture(g.name);
  g.name = 0;
}

void GlTextures::ReadLevel(TextureImpl* t, uint32_t level, uint8_t* out) {
  const TextureImpl::Level& lv = t->levels_[level];
  const Packing p = GlOf(t).packing;
  if (IsChannelPacking(p)) {
    std::vector<uint8_t> packed(static_cast<size_t>(lv.width) * lv.height * PackedPixelBytes(p));
    gl_.GetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), PackedFormatOf(p).format, GL_UNSIGNED_BYTE,
                    packed.data());
    Unpack(p, packed, lv.width, lv.height, lv.pitch, t->format_ == FMT_X8R8G8B8, out);
    return;
  }
  TexFormat f = FormatOf(t->format_);
  int bpp = FormatPixelBytes(t->format_);
  // GL counts row length in pixels, the pitch is in bytes: a pitch of 512 at 4 bytes a pixel gives
  // 128. Zero means rows as wide as the level, and it is restored afterwards because the setting
  // is shared by every later read.
  gl_.PixelStorei(GL_PACK_ROW_LENGTH, bpp ? lv.pitch / bpp : 0);
  gl_.GetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), f.format, f.type, out);
  gl_.PixelStorei(GL_PACK_ROW_LENGTH, 0);
}

// Level 0 of a 32-bit texture is packed when its pixels allow it (the game writes only that
// level); a later level of a packed texture first brings the texture back to its own format,
// as all levels share one.
Packing GlTextures::PackingFor(TextureImpl* t, uint32_t level, const uint8_t* pixels) {
  if (t->format_ != FMT_A8R8G8B8 && t->format_ != FMT_X8R8G8B8) return kAsFormat;
  // With another level already in GL, level 0 may not choose a packing on its own: that level
  // would be left in a different format and the texture would be incomplete.
  const GlTexture& g = GlOf(t);
  for (size_t i = 1; i < g.levels.size(); ++i)
    if (i != level && g.levels[i].inGl) return kAsFormat;
  if (level != 0) return kAsFormat;
  const TextureImpl::Level& lv = t->levels_[0];
  return ChoosePacking(pixels, lv.width, lv.height, lv.pitch, t->format_ == FMT_X8R8G8B8, gl_.swizzle);
}

void GlTextures::SetPacking(TextureImpl* t, Packing p) {
  GlTexture& g = GlOf(t);
  const Packing was = g.packing;
  if (was == p) return;
  if (p == kAsFormat) {
    // The levels held so far go back to the texture's own format.
    g.packing = kAsFormat;
    for (uint32_t i = 0; i < t->levels_.size(); ++i) {
      TextureImpl::Level& lv = t->levels_[i];
      if (!g.levels[i].inGl) continue;
      std::vector<uint8_t> px(static_cast<size_t>(lv.pitch) * lv.height);
      // ReadLevel and WriteLevel both go by g.packing, so it is turned back to the old packing for
      // the read and to the own format for the write. Each level still in GL makes this round trip
      // through memory.
      g.packing = was;
      ReadLevel(t, i, px.data());
      g.packing = kAsFormat;
      WriteLevel(t, i, px.data());
    }
  }
  // An alpha-only texture samples its colour as black, so the swizzle makes red, green and blue
  // read as one. Leaving that packing restores the identity swizzle, or the colours would stay
  // white.
  if (gl_.swizzle && (was == kWhiteAlpha || p == kWhiteAlpha)) {
    const GLint one = p == kWhiteAlpha ? GL_ONE : GL_RED;
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, one);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, p == kWhiteAlpha ? GL_ONE : GL_GREEN);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, p == kWhiteAlpha ? GL_ONE : GL_BLUE);
  }
  g.packing = p;
}

void GlTextures::WriteLevel(TextureImpl* t, uint32_t level, const uint8_t* pixels) {
  const TextureImpl::Level& lv = t->levels_[level];
  const Packing p = GlOf(t).packing;
  if (IsChannelPacking(p)) {
    std::vector<uint8_t> packed;
    Pack(p, pixels, lv.width, lv.height, lv.pitch, packed);
    gl_.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), PackedFormatOf(p).internal,
                   static_cast<GLsizei>(lv.width), static_cast<GLsizei>(lv.height), 0, PackedFormatOf(p).format,
                   GL_UNSIGNED_BYTE, packed.data());
    return;
  }
  TexFormat f = FormatOf(t->format_);
  if (p == kFourBits) f.internal = GL_RGBA4;  // the driver's 8-to-4-bit rounding is exact here
  int bpp = FormatPixelBytes(t->format_);
  gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, bpp ? lv.pitch / bpp : 0);
  gl_.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), f.internal, static_cast<GLsizei>(lv.width),
                 static_cast<GLsizei>(lv.height), 0, f.format, f.type, pixels);
  gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlTextures::UploadLevel(TextureImpl* t, uint32_t level, const uint8_t* pixels) {
  TextureImpl::Level& lv = t->levels_[level];
  std::vector<uint8_t> zeros;
  if (!pixels) {
    zeros.assign(static_cast<size_t>(lv.pitch) * lv.height, 0);
    pixels = zeros.data();
  }
  // The packing comes first, since WriteLevel takes its format from it and the other levels may
  // have to be converted.
  SetPacking(t, PackingFor(t, level, pixels));
  WriteLevel(t, level, pixels);
  GlTexture& g = GlOf(t);
  GlTexture::Level& gv = g.levels[level];
  gv.inGl = true;
  if (level == 0) g.baseInGl = true;
  // Scanned from the caller's pixels, not the packed ones, so the result does not depend on the
  // packing chosen.
  gv.alpha = ScanLevelAlpha(t->format_, pixels, lv.width, lv.height, lv.pitch);
}

bool GlTextures::Prepare(TextureImpl* t, uint32_t stage, const uint32_t* s) {
  BindOn(t, stage);
  GlTexture& g = GlOf(t);
  const bool send = !g.levels[0].inGl;
  if (send) UploadLevel(t, 0, t->levels_[0].bits.empty() ? nullptr : t->levels_[0].bits.data());
  // Levels that were never filled are left out, so the texture is always complete.
  int maxLevel = 0;
  while (maxLevel + 1 < static_cast<int>(t->levels_.size()) && t->levels_[maxLevel + 1].filled) ++maxLevel;
  // Filter values above linear count as linear too.
  bool lin = s[TSS_MINFILTER] >= TEXF_LINEAR;
  GLint minf = lin ? GL_LINEAR : GL_NEAREST;
  // Mipmap filters are chosen only when a second level is usable: linear minification with point
  // mips gives GL_LINEAR_MIPMAP_NEAREST, but with maxLevel 0 it stays GL_LINEAR.
  if (maxLevel > 0 && s[TSS_MIPFILTER] == TEXF_POINT) minf = lin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (maxLevel > 0 && s[TSS_MIPFILTER] >= TEXF_LINEAR) minf = lin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  GLint magf = s[TSS_MAGFILTER] >= TEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
  GLint ws = GlWrap(s[TSS_ADDRESSU]), wt = GlWrap(s[TSS_ADDRESSV]);
  // Sent even where sampler objects exist, because the maximum level belongs to the texture and
  // not to a sampler.
  if (g.maxLevel != maxLevel) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, g.maxLevel = maxLevel);
  const bool border = ws == GL_CLAMP_TO_BORDER || wt == GL_CLAMP_TO_BORDER;
  if (gl_.samplers) {
    // The border colour is zeroed when neither axis uses it, so states differing only in an unused
    // colour share one sampler.
    cache_.BindSampler(stage, SamplerFor({minf, magf, ws, wt, border ? s[TSS_BORDERCOLOR] : 0u}));
    return send;
  }
  if (g.min != minf) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, g.min = minf);
  if (g.mag != magf) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, g.mag = magf);
  if (g.wrapS != ws) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, g.wrapS = ws);
  if (g.wrapT != wt) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, g.wrapT = wt);
  if (border && g.border != s[TSS_BORDERCOLOR]) {
    const uint32_t c = s[TSS_BORDERCOLOR];
    g.border = c;
    GLfloat col[4];
    ArgbToFloats(c, col);
    gl_.TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, col);
  }
  return send;
}

GLuint GlTextures::SamplerFor(const SamplerKey& key) {
  // A linear search; entries stay until Release, one for each distinct set of parameters met.
  for (const auto& [k, name] : samplers_)
    if (k == key) return name;
  GLuint name = 0;
  gl_.GenSamplers(1, &name);
  gl_.SamplerParameteri(name, GL_TEXTURE_MIN_FILTER, key.min);
  gl_.SamplerParameteri(name, GL_TEXTURE_MAG_FILTER, key.mag);
  gl_.SamplerParameteri(name, GL_TEXTURE_WRAP_S, key.wrapS);
  gl_.SamplerParameteri(name, GL_TEXTURE_WRAP_T, key.wrapT);
  if (key.wrapS == GL_CLAMP_TO_BORDER || key.wrapT == GL_CLAMP_TO_BORDER) {
    const uint32_t c = key.border;
    GLfloat col[4];
    ArgbToFloats(c, col);
    gl_.SamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, col);
  }
  samplers_.push_back({key, name});
  return name;
}

void GlTextures::Release() {
  for (const auto& [k, name] : samplers_) gl_.DeleteSamplers(1, &name);
  samplers_.clear();
}

CoverTexture GlTextures::Cover(TextureImpl* t) {
  const GlTexture& g = GlOf(t);
  CoverTexture c;
  c.width = t->levels_[0].width;
  c.height = t->levels_[0].height;
  c.inGl = g.levels[0].inGl;
  c.mips = t->levels_.size() > 1 && t->levels_[1].filled;
  // One level in GL with a non-opaque pixel is enough to clear this. With no level in GL it stays
  // true, so it has to be read together with inGl.
  c.opaque = true;
  for (const GlTexture::Level& lv : g.levels)
    if (lv.inGl && !lv.alpha.opaque) c.opaque = false;
  c.seen = g.levels[0].alpha.seen;
  c.solid = g.levels[0].alpha.solid;
  return c;
}

}  // namespace plat::gfx
