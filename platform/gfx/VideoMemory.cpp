/*
 * Finds the total video memory in bytes by asking the GL driver through a small hidden window and
 * a context made for the question. The GLX renderer query is tried first on X11, then the NVX
 * memory extension. The answer is 0 when neither gives a figure or a step fails.
 */
#include "platform/gfx/VideoMemory.h"

#include <GL/glx.h>
#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>

#include <cstring>

namespace plat::gfx {

namespace {

constexpr int kGlxRendererVideoMemoryMesa = 0x8187;   // megabytes
constexpr GLenum kGpuMemoryTotalNvx = 0x9048;         // kilobytes

bool HasWord(const char* list, const char* word) {
  if (!list) return false;
  size_t n = std::strlen(word);
  // A match must be bounded by spaces or the list's ends, so a longer extension name that merely
  // contains the word is passed over.
  for (const char* p = list; (p = std::strstr(p, word)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

uint64_t QueryCurrent(SDL_Window* w) {
  SDL_SysWMinfo info;
  // SDL needs the version filled in before it will answer.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) {
    Display* dpy = info.info.x11.display;
    if (HasWord(glXQueryExtensionsString(dpy, DefaultScreen(dpy)), "GLX_MESA_query_renderer")) {
      using Query = Bool (*)(int, unsigned int*);
      auto q = reinterpret_cast<Query>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
      unsigned int mb[1] = {0};
      // Megabytes to bytes: 512 becomes 536870912.
      if (q && q(kGlxRendererVideoMemoryMesa, mb) && mb[0] > 0) return uint64_t{mb[0]} << 20;
    }
  }
  if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info")) {
    GLint kb = 0;
    glGetIntegerv(kGpuMemoryTotalNvx, &kb);
    if (kb > 0) return static_cast<uint64_t>(kb) << 10;
  }
  return 0;
}

}  // namespace

uint64_t TotalVideoMemory() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
  uint64_t bytes = 0;
  SDL_GLContext prevCtx = SDL_GL_GetCurrentContext();
  SDL_Window* prevWin = SDL_GL_GetCurrentWindow();
  if (SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
    if (SDL_GLContext ctx = SDL_GL_CreateContext(w)) {
      SDL_GL_MakeCurrent(w, ctx);
      bytes = QueryCurrent(w);
      // The caller's context is current again before the temporary one is deleted.
      SDL_GL_MakeCurrent(prevWin, prevCtx);
      SDL_GL_DeleteContext(ctx);
    }
    SDL_DestroyWindow(w);
  }
  // SDL counts subsystem starts, so video the caller had already started keeps running.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return bytes;
}

}  // namespace plat::gfx
