/* The floor of bench/idle-cpu and bench/window-start: a bare SDL2 window that
 * draws one frame, says so on stderr ("window: first frame shown", as the
 * game does) and then only waits for events until it is closed or sent
 * SIGTERM. With --redraw it instead clears and presents 60 times a second,
 * as a game that draws every frame does. */
#include <SDL.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>

static volatile sig_atomic_t stop = 0;
static void Stop(int signo) {
  (void)signo;
  stop = 1;
}

int main(int argc, char** argv) {
  int redraw = argc > 1 && strcmp(argv[1], "--redraw") == 0;
  signal(SIGTERM, Stop);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("window_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : NULL;
  if (!renderer) {
    fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 40, 40, 40, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  fprintf(stderr, "window: first frame shown\n");
  while (!stop) {
    SDL_Event e;
    if (redraw) {
      while (SDL_PollEvent(&e))
        if (e.type == SDL_QUIT) stop = 1;
      SDL_RenderClear(renderer);
      SDL_RenderPresent(renderer);
      SDL_Delay(16);
    } else if (SDL_WaitEventTimeout(&e, 100) && e.type == SDL_QUIT) {
      stop = 1;
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
