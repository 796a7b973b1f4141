/* The floor for the game's first frame: what any SDL2 program pays to open
 * the game's font, draw a few lines of Chinese on a 720x1280 surface and write
 * it as a PNG. bench/first-frame compares a whole offscreen run of the game
 * with this program.
 *
 *   first_frame_floor FONT OUT.png */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: first_frame_floor FONT OUT.png\n");
    return 2;
  }
  static const char* const lines[] = {
      "宝贝，下班没？吃饭了吗？",
      "妈刚刷到你五分钟前发的朋友圈：",
      "“加班到现在，一口饭都没吃。”",
      "还没吃，刚忙完，正打算叫外卖。(实话)",
      "吃了吃了，刚吃完，可饱了。(撒谎)",
  };
  if (SDL_Init(0) != 0 || TTF_Init() != 0) {
    fprintf(stderr, "first_frame_floor: %s\n", SDL_GetError());
    return 1;
  }
  TTF_Font* font = TTF_OpenFont(argv[1], 28);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
  if (!font || !screen) {
    fprintf(stderr, "first_frame_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(screen, NULL, SDL_MapRGBA(screen->format, 237, 237, 237, 255));
  SDL_Color ink = {30, 30, 30, 255};
  int y = 200;
  for (size_t i = 0; i < sizeof lines / sizeof lines[0]; ++i) {
    SDL_Surface* text = TTF_RenderUTF8_Blended_Wrapped(font, lines[i], ink, 600);
    if (!text) continue;
    SDL_Rect at = {60, y, text->w, text->h};
    SDL_BlitSurface(text, NULL, screen, &at);
    y += text->h + 24;
    SDL_FreeSurface(text);
  }
  int status = IMG_SavePNG(screen, argv[2]) == 0 ? 0 : 1;
  if (status) fprintf(stderr, "first_frame_floor: %s\n", IMG_GetError());
  SDL_FreeSurface(screen);
  TTF_CloseFont(font);
  TTF_Quit();
  SDL_Quit();
  return status;
}
