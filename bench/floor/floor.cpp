// The floor of the frame figures: a plain SDL2 + GL window that clears and presents at 60 Hz, the
// least a program that shows frames pays. Runs until it is closed or killed.
// Usage: floor [width height] [--fullscreen]   (default 800 600; full screen covers the display)
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int width = 800, height = 600;
  bool fullScreen = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fullscreen") == 0) fullScreen = true;
    else if (i + 1 < argc) width = std::atoi(argv[i]), height = std::atoi(argv[++i]);
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return SDL_Log("SDL_Init: %s", SDL_GetError()), 1;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (fullScreen) {
    // Without a window manager the full-screen state is never granted: a borderless window over
    // the display's bounds covers it as the game's does.
    SDL_Rect b;
    if (SDL_GetDisplayBounds(0, &b) != 0) return SDL_Log("SDL_GetDisplayBounds: %s", SDL_GetError()), 1;
    x = b.x, y = b.y, width = b.w, height = b.h;
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
  }
  SDL_Window* window = SDL_CreateWindow("floor", x, y, width, height, flags);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) return SDL_Log("no GL window: %s", SDL_GetError()), 1;
  SDL_GL_SetSwapInterval(0);  // paced by the clock below, as the game is
  const Uint64 hz = SDL_GetPerformanceFrequency(), period = hz / 60;
  Uint64 next = SDL_GetPerformanceCounter();
  for (bool running = true; running;) {
    for (SDL_Event e; SDL_PollEvent(&e);) running = running && e.type != SDL_QUIT;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    next += period;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / hz));
    else next = now;  // behind: the next frame is due a period from now, with no burst
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
