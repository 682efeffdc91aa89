#pragma once
#include <SDL_opengl.h>

#include <cstddef>
#include <cstdint>

// The GL entry points the device uses, each through a wrapper that counts the calls (and the
// draws among them): the core 1.1 functions as linked, the later ones as the context gives them.
namespace plat::gfx {

#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F
#endif
#ifndef GL_FIRST_VERTEX_CONVENTION
#define GL_FIRST_VERTEX_CONVENTION 0x8E4D
#endif
#ifndef GL_RGB565
#define GL_RGB565 0x8D62
#endif
#ifndef GL_LOWER_LEFT
#define GL_LOWER_LEFT 0x8CA1
#endif
#ifndef GL_UPPER_LEFT
#define GL_UPPER_LEFT 0x8CA2
#endif
#ifndef GL_NEGATIVE_ONE_TO_ONE
#define GL_NEGATIVE_ONE_TO_ONE 0x935E
#endif
#ifndef GL_ARRAY_BUFFER
#define GL_ARRAY_BUFFER 0x8892
#endif
#ifndef GL_STREAM_DRAW
#define GL_STREAM_DRAW 0x88E0
#endif
#ifndef GL_TEXTURE_SWIZZLE_R
#define GL_TEXTURE_SWIZZLE_R 0x8E42
#define GL_TEXTURE_SWIZZLE_G 0x8E43
#define GL_TEXTURE_SWIZZLE_B 0x8E44
#endif

// Calls and draws (glDrawArrays, glBegin) sent through a GlApi.
struct GlCounts {
  uint64_t calls = 0, draws = 0;
};

class GlApi {
 public:
  // Loads the later entry points and the features of the current context; false when one the
  // device cannot do without is missing.
  bool Load();

  // What the context offers beyond GL 2.1's core.
  bool bgraColors = false, depthClamp = false, rgb565 = false, swizzle = false;
  bool blendEquation = false, provokingVertex = false;
  bool clipControl = false;  // none: every frame goes through the off-screen target
  bool buffers = false;      // vertex buffer objects
  bool samplers = false;     // sampler objects
  // The renderer says it draws on the CPU (no accelerator): reading a picture back is a copy.
  bool drawsOnCpu = false;

  const GlCounts& Counts() const { return counts_; }

  // The core functions, linked.
#define SELV_GL_CORE(name)                    \
  template <class... A>                       \
  auto name(A... a) {                         \
    ++counts_.calls;                          \
    return ::gl##name(a...);                  \
  }
  SELV_GL_CORE(AlphaFunc)
  SELV_GL_CORE(BindTexture)
  SELV_GL_CORE(BlendFunc)
  SELV_GL_CORE(Clear)
  SELV_GL_CORE(ClearColor)
  SELV_GL_CORE(Color4f)
  SELV_GL_CORE(ColorMask)
  SELV_GL_CORE(ColorMaterial)
  SELV_GL_CORE(ColorPointer)
  SELV_GL_CORE(CullFace)
  SELV_GL_CORE(DeleteTextures)
  SELV_GL_CORE(DepthMask)
  SELV_GL_CORE(Disable)
  SELV_GL_CORE(DisableClientState)
  SELV_GL_CORE(Enable)
  SELV_GL_CORE(EnableClientState)
  SELV_GL_CORE(End)
  SELV_GL_CORE(Flush)
  SELV_GL_CORE(FrontFace)
  SELV_GL_CORE(GenTextures)
  SELV_GL_CORE(GetString)
  SELV_GL_CORE(GetTexImage)
  SELV_GL_CORE(LightModelfv)
  SELV_GL_CORE(LightModeli)
  SELV_GL_CORE(Lightf)
  SELV_GL_CORE(Lightfv)
  SELV_GL_CORE(LoadIdentity)
  SELV_GL_CORE(LoadMatrixf)
  SELV_GL_CORE(Materialf)
  SELV_GL_CORE(Materialfv)
  SELV_GL_CORE(MatrixMode)
  SELV_GL_CORE(MultMatrixf)
  SELV_GL_CORE(Normal3f)
  SELV_GL_CORE(NormalPointer)
  SELV_GL_CORE(PixelStorei)
  SELV_GL_CORE(PointSize)
  SELV_GL_CORE(PolygonMode)
  SELV_GL_CORE(ReadPixels)
  SELV_GL_CORE(Scissor)
  SELV_GL_CORE(ShadeModel)
  SELV_GL_CORE(TexCoord2f)
  SELV_GL_CORE(TexCoordPointer)
  SELV_GL_CORE(TexEnvfv)
  SELV_GL_CORE(TexEnvi)
  SELV_GL_CORE(TexImage2D)
  SELV_GL_CORE(TexParameterfv)
  SELV_GL_CORE(TexParameteri)
  SELV_GL_CORE(Vertex2f)
  SELV_GL_CORE(VertexPointer)
  SELV_GL_CORE(Viewport)
#undef SELV_GL_CORE
  void Begin(GLenum mode) {
    ++counts_.calls, ++counts_.draws;
    ::glBegin(mode);
  }
  void DrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++counts_.calls, ++counts_.draws;
    ::glDrawArrays(mode, first, count);
  }

  // The later functions; a caller checks the feature first where it may be missing.
  void ActiveTexture(GLenum unit) { ++counts_.calls, activeTexture_(unit); }
  void ClientActiveTexture(GLenum unit) { ++counts_.calls, clientActiveTexture_(unit); }
  void BlendEquation(GLenum eq) { ++counts_.calls, blendEquation_(eq); }
  void ProvokingVertex(GLenum c) { ++counts_.calls, provokingVertex_(c); }
  void ClipControl(GLenum origin, GLenum depth) { ++counts_.calls, clipControl_(origin, depth); }
  void GenFramebuffers(GLsizei n, GLuint* names) { ++counts_.calls, genFramebuffers_(n, names); }
  void DeleteFramebuffers(GLsizei n, const GLuint* names) { ++counts_.calls, deleteFramebuffers_(n, names); }
  void BindFramebuffer(GLenum target, GLuint fb) { ++counts_.calls, bindFramebuffer_(target, fb); }
  void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget, GLuint tex, GLint level) {
    ++counts_.calls, framebufferTexture2D_(target, attachment, texTarget, tex, level);
  }
  GLenum CheckFramebufferStatus(GLenum target) {
    ++counts_.calls;
    return checkFramebufferStatus_(target);
  }
  void GenBuffers(GLsizei n, GLuint* names) { ++counts_.calls, genBuffers_(n, names); }
  void DeleteBuffers(GLsizei n, const GLuint* names) { ++counts_.calls, deleteBuffers_(n, names); }
  void BindBuffer(GLenum target, GLuint name) { ++counts_.calls, bindBuffer_(target, name); }
  void BufferData(GLenum target, std::ptrdiff_t size, const void* data, GLenum usage) {
    ++counts_.calls, bufferData_(target, size, data, usage);
  }
  void BufferSubData(GLenum target, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data) {
    ++counts_.calls, bufferSubData_(target, offset, size, data);
  }
  void GenSamplers(GLsizei n, GLuint* names) { ++counts_.calls, genSamplers_(n, names); }
  void DeleteSamplers(GLsizei n, const GLuint* names) { ++counts_.calls, deleteSamplers_(n, names); }
  void BindSampler(GLuint unit, GLuint sampler) { ++counts_.calls, bindSampler_(unit, sampler); }
  void SamplerParameteri(GLuint sampler, GLenum name, GLint value) {
    ++counts_.calls, samplerParameteri_(sampler, name, value);
  }
  void SamplerParameterfv(GLuint sampler, GLenum name, const GLfloat* value) {
    ++counts_.calls, samplerParameterfv_(sampler, name, value);
  }

 private:
  using FnEnum = void(APIENTRY*)(GLenum);
  using FnGen = void(APIENTRY*)(GLsizei, GLuint*);
  using FnDel = void(APIENTRY*)(GLsizei, const GLuint*);
  using FnBind = void(APIENTRY*)(GLenum, GLuint);
  using FnFbTex = void(APIENTRY*)(GLenum, GLenum, GLenum, GLuint, GLint);
  using FnStatus = GLenum(APIENTRY*)(GLenum);
  using FnClip = void(APIENTRY*)(GLenum, GLenum);
  using FnBufData = void(APIENTRY*)(GLenum, std::ptrdiff_t, const void*, GLenum);
  using FnBufSub = void(APIENTRY*)(GLenum, std::ptrdiff_t, std::ptrdiff_t, const void*);
  using FnBindSampler = void(APIENTRY*)(GLuint, GLuint);
  using FnSamplerI = void(APIENTRY*)(GLuint, GLenum, GLint);
  using FnSamplerF = void(APIENTRY*)(GLuint, GLenum, const GLfloat*);

  FnEnum activeTexture_ = nullptr, clientActiveTexture_ = nullptr, blendEquation_ = nullptr,
         provokingVertex_ = nullptr;
  FnClip clipControl_ = nullptr;
  FnGen genFramebuffers_ = nullptr;
  FnDel deleteFramebuffers_ = nullptr;
  FnBind bindFramebuffer_ = nullptr;
  FnFbTex framebufferTexture2D_ = nullptr;
  FnStatus checkFramebufferStatus_ = nullptr;
  FnGen genBuffers_ = nullptr;
  FnDel deleteBuffers_ = nullptr;
  FnBind bindBuffer_ = nullptr;
  FnBufData bufferData_ = nullptr;
  FnBufSub bufferSubData_ = nullptr;
  FnGen genSamplers_ = nullptr;
  FnDel deleteSamplers_ = nullptr;
  FnBindSampler bindSampler_ = nullptr;
  FnSamplerI samplerParameteri_ = nullptr;
  FnSamplerF samplerParameterfv_ = nullptr;
  GlCounts counts_;
};

// SELV_GL_COUNT=<file>: a device appends "frames N calls C draws D" to the file for every 60
// frames it presents (the calls and draws sent since the line before), and one for the frames
// left when it ends.
class GlCountLog {
 public:
  static constexpr uint64_t kFramesALine = 60;
  GlCountLog();  // reads the variable
  void Presented(const GlCounts& now);
  void Ended(const GlCounts& now);

 private:
  void Write(const GlCounts& now);
  const char* path_ = nullptr;
  uint64_t frames_ = 0;
  GlCounts at_;
};

}  // namespace plat::gfx
