#pragma once
// Text the game's own font cannot show (a name from a server, in any script),
// drawn with the fonts the machine has: the system's on a desktop, the
// browser's on a page.
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Color;

namespace engine {

// The text's code points; a byte that is not UTF-8 is U+FFFD.
std::u32string CodePoints(const std::string& utf8);

class FallbackText {
  public:
    FallbackText();
    ~FallbackText(); // before TTF_Quit
    FallbackText(const FallbackText&) = delete;
    FallbackText& operator=(const FallbackText&) = delete;

    // The line's width in pixels at px, as line() would draw it; 0 when
    // nothing here can draw it.
    int width(const std::string& line, int px);
    // The line as SDL_ttf's blended output has it, so it is drawn as the game
    // font's lines are: fg in every pixel, coverage in alpha, height rows with
    // the baseline at ascent (the game font's, at px), all grown by `outline`
    // on every side. Null when nothing here can draw it.
    SDL_Surface* line(const std::string& line, int px, int outline, const SDL_Color& fg, int ascent,
                      int height);

  private:
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
};

} // namespace engine
