/* The least a software-drawn SDL2 game window can cost: the whole 540x960
 * surface filled and a square moved every frame, shown through shared memory,
 * then a sleep to the next 1/60 s tick. WITH_LIBS: also OpenAL, SDL_ttf (a
 * line of text drawn every frame) and SDL_image started. */
#include <SDL.h>
#ifdef WITH_LIBS
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#endif

int main(int argc, char **argv) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window *win = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
    if (!win) return 1;
    SDL_Surface *text = NULL;
#ifdef WITH_LIBS
    ALCdevice *dev = alcOpenDevice(NULL);
    ALCcontext *ctx = dev ? alcCreateContext(dev, NULL) : NULL;
    if (!ctx || !alcMakeContextCurrent(ctx)) return 1;
    if (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) != (IMG_INIT_PNG | IMG_INIT_JPG) || TTF_Init() != 0) return 1;
    TTF_Font *font = argc > 1 ? TTF_OpenFont(argv[1], 40) : NULL;
    SDL_Color white = {255, 255, 255, 255};
    text = font ? TTF_RenderUTF8_Blended(font, "000123", white) : NULL;
    if (!text) return 1;
#else
    (void)argc;
    (void)argv;
#endif
    Uint64 hz = SDL_GetPerformanceFrequency(), next = SDL_GetPerformanceCounter();
    for (int frame = 0;; frame++) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        SDL_Surface *s = SDL_GetWindowSurface(win);
        if (!s) return 1;
        SDL_FillRect(s, NULL, SDL_MapRGB(s->format, 20, 60, 30));
        SDL_Rect square = {frame % (s->w - 60), s->h / 2, 60, 60};
        SDL_FillRect(s, &square, SDL_MapRGB(s->format, 230, 200, 40));
        if (text) {
            SDL_Rect at = {20, 20, 0, 0};
            SDL_BlitSurface(text, NULL, s, &at);
        }
        SDL_UpdateWindowSurface(win);
        next += hz / 60;
        Uint64 t = SDL_GetPerformanceCounter();
        if (next > t)
            SDL_Delay((Uint32)((next - t) * 1000 / hz));
        else
            next = t;
    }
}
