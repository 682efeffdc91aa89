/*
 * Fills the table of later GL entry points and the feature flags that tell callers which of them
 * may be used, then keeps an optional log of how many calls and draws went through it. Load needs
 * a current GL context, since both the lookups and the version string come from it. The log works
 * on running totals: it remembers those of its last line and writes the difference.
 */
#include "platform/gfx/GlApi.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace plat::gfx {

bool GlApi::Load() {
  // Tries the core name first, then the extension's, so a context that offers a function only
  // under its older suffix still fills the same pointer.
  auto get = [](const char* a, const char* b) {
    void* p = SDL_GL_GetProcAddress(a);
    return p ? p : SDL_GL_GetProcAddress(b);
  };
  activeTexture_ = reinterpret_cast<FnEnum>(get("glActiveTexture", "glActiveTextureARB"));
  clientActiveTexture_ = reinterpret_cast<FnEnum>(get("glClientActiveTexture", "glClientActiveTextureARB"));
  blendEquation_ = reinterpret_cast<FnEnum>(get("glBlendEquation", "glBlendEquationEXT"));
  genFramebuffers_ = reinterpret_cast<FnGen>(get("glGenFramebuffers", "glGenFramebuffersEXT"));
  bindFramebuffer_ = reinterpret_cast<FnBind>(get("glBindFramebuffer", "glBindFramebufferEXT"));
  framebufferTexture2D_ = reinterpret_cast<FnFbTex>(get("glFramebufferTexture2D", "glFramebufferTexture2DEXT"));
  checkFramebufferStatus_ =
      reinterpret_cast<FnStatus>(get("glCheckFramebufferStatus", "glCheckFramebufferStatusEXT"));
  deleteFramebuffers_ = reinterpret_cast<FnDel>(get("glDeleteFramebuffers", "glDeleteFramebuffersEXT"));
  provokingVertex_ = reinterpret_cast<FnEnum>(get("glProvokingVertex", "glProvokingVertexEXT"));
  clipControl_ = reinterpret_cast<FnClip>(get("glClipControl", "glClipControlARB"));
  genBuffers_ = reinterpret_cast<FnGen>(get("glGenBuffers", "glGenBuffersARB"));
  bindBuffer_ = reinterpret_cast<FnBind>(get("glBindBuffer", "glBindBufferARB"));
  bufferData_ = reinterpret_cast<FnBufData>(get("glBufferData", "glBufferDataARB"));
  bufferSubData_ = reinterpret_cast<FnBufSub>(get("glBufferSubData", "glBufferSubDataARB"));
  deleteBuffers_ = reinterpret_cast<FnDel>(get("glDeleteBuffers", "glDeleteBuffersARB"));
  genSamplers_ = reinterpret_cast<FnGen>(get("glGenSamplers", "glGenSamplersARB"));
  deleteSamplers_ = reinterpret_cast<FnDel>(get("glDeleteSamplers", "glDeleteSamplersARB"));
  bindSampler_ = reinterpret_cast<FnBindSampler>(get("glBindSampler", "glBindSamplerARB"));
  samplerParameteri_ = reinterpret_cast<FnSamplerI>(get("glSamplerParameteri", "glSamplerParameteriARB"));
  samplerParameterfv_ = reinterpret_cast<FnSamplerF>(get("glSamplerParameterfv", "glSamplerParameterfvARB"));
  // GLX_MESA_query_renderer's accelerated attribute; a renderer that cannot say counts as a GPU.
  using FnRendererInt = int (*)(int attribute, unsigned int* value);
  constexpr int kRendererAccelerated = 0x8186;
  if (auto query = reinterpret_cast<FnRendererInt>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"))) {
    // Starts at 1 so that a query that fails, or leaves the value alone, does not mark the
    // renderer as a CPU one.
    unsigned int accelerated = 1;
    drawsOnCpu = query(kRendererAccelerated, &accelerated) && accelerated == 0;
  }
  int major = 0, minor = 0;
  const char* ver = reinterpret_cast<const char*>(::glGetString(GL_VERSION));
  if (ver) std::sscanf(ver, "%d.%d", &major, &minor);
  // Version 3.2 becomes 32. Without a readable version string it stays 0, and the features tested
  // against it rest on the extension list alone.
  const int v = major * 10 + minor;
  bgraColors = v >= 32 || SDL_GL_ExtensionSupported("GL_ARB_vertex_array_bgra") ||
               SDL_GL_ExtensionSupported("GL_EXT_vertex_array_bgra");
  depthClamp = v >= 32 || SDL_GL_ExtensionSupported("GL_ARB_depth_clamp");
  rgb565 = v >= 41 || SDL_GL_ExtensionSupported("GL_ARB_ES2_compatibility");
  swizzle = v >= 33 || SDL_GL_ExtensionSupported("GL_ARB_texture_swizzle") ||
            SDL_GL_ExtensionSupported("GL_EXT_texture_swizzle");
  blendEquation = blendEquation_ != nullptr;
  // The pointer is tested along with the version or extension, because a lookup may return an
  // address for a function the context does not support.
  provokingVertex = provokingVertex_ && (v >= 32 || SDL_GL_ExtensionSupported("GL_ARB_provoking_vertex") ||
                                         SDL_GL_ExtensionSupported("GL_EXT_provoking_vertex"));
  clipControl = clipControl_ && (v >= 45 || SDL_GL_ExtensionSupported("GL_ARB_clip_control"));
  buffers = genBuffers_ && bindBuffer_ && bufferData_ && bufferSubData_ && deleteBuffers_ &&
            (v >= 15 || SDL_GL_ExtensionSupported("GL_ARB_vertex_buffer_object"));
  samplers = genSamplers_ && deleteSamplers_ && bindSampler_ && samplerParameteri_ && samplerParameterfv_ &&
             (v >= 33 || SDL_GL_ExtensionSupported("GL_ARB_sampler_objects"));
  // Only texture units and framebuffers are required here; the other entry points may be null and
  // are covered by the flags above.
  return activeTexture_ && clientActiveTexture_ && genFramebuffers_ && bindFramebuffer_ && framebufferTexture2D_ &&
         checkFramebufferStatus_ && deleteFramebuffers_;
}

GlCountLog::GlCountLog() {
  const char* p = std::getenv("SELV_GL_COUNT");
  // An empty value counts as unset. The pointer is kept, not copied, so the variable must not be
  // changed while the log lives.
  path_ = p && *p ? p : nullptr;
}

void GlCountLog::Presented(const GlCounts& now) {
  if (!path_) return;
  if (++frames_ >= kFramesALine) Write(now);
}

void GlCountLog::Ended(const GlCounts& now) {
  // Writes the remainder only: 130 frames give two lines of 60 and this one of 10, while 120 leave
  // nothing to add.
  if (path_ && frames_ > 0) Write(now);
}

void GlCountLog::Write(const GlCounts& now) {
  if (FILE* f = std::fopen(path_, "a")) {
    // With 5000 calls at the last line and 8000 now, the line says 3000. The first line is
    // measured from zero, so it includes calls made before the first frame.
    std::fprintf(f, "frames %llu calls %llu draws %llu\n", static_cast<unsigned long long>(frames_),
                 static_cast<unsigned long long>(now.calls - at_.calls),
                 static_cast<unsigned long long>(now.draws - at_.draws));
    std::fclose(f);
  }
  // Reset even when the file could not be opened: those frames are then dropped from the log, not
  // added to the next line.
  frames_ = 0;
  at_ = now;
}

}  // namespace plat::gfx
