// Desktop: the whole DejaVu Sans Bold the game's font was cut from, else the
// font fontconfig picks for the line.
#include "engine/render/FallbackText.h"

#include <SDL.h>

#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr size_t kMaxChoices = 256;
} // namespace

// Owns the opened fonts and remembers which file suits each line. Fonts stay open until this
// object goes, so callers must not close them.
struct FallbackText::Fonts {
    std::map<std::tuple<std::string, int, int>, TTF_Font*> open;
    std::unordered_map<std::string, std::string> choice; // line -> font file ("" none)

    ~Fonts() {
        for (auto& [k, f] : open)
            if (f) TTF_CloseFont(f);
    }

    // The outline is part of the key because it is set on the font itself; sharing one font would
    // change the other users' rendering. A failed open is stored as null and not tried again.
    TTF_Font* get(const std::string& path, int px, int outline) {
        auto key = std::make_tuple(path, px, outline);
        auto it = open.find(key);
        if (it != open.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(path.c_str(), px);
        if (f) TTF_SetFontOutline(f, outline);
        return open[key] = f;
    }

    // Counts characters rather than distinct glyphs, so a repeated one weighs each time.
    static size_t Covered(TTF_Font* f, const std::u32string& cps) {
        size_t n = 0;
        for (char32_t c : cps)
            n += TTF_GlyphIsProvided32(f, c) ? 1u : 0u;
        return n;
    }

    // What fontconfig would draw these characters with, bold sans first.
    static std::string Matched(const std::u32string& cps) {
        // Only hexadecimal code points go into the shell command, so the line's own text needs no
        // quoting. U+4E2D and U+6587 become "4e2d 6587".
        std::string cmd = "fc-match -f '%{file}' 'sans-serif:bold:charset=";
        char hex[16];
        // Only the first 64 characters shape the query; fontFor still measures coverage over the
        // whole line.
        for (size_t i = 0; i < cps.size() && i < 64; ++i) {
            std::snprintf(hex, sizeof hex, "%s%x", i ? " " : "", static_cast<unsigned>(cps[i]));
            cmd += hex;
        }
        cmd += "' 2>/dev/null";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[512];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        return out;
    }

    // The font that shows most of the line, the system's DejaVu first.
    const std::string& fontFor(const std::string& line) {
        auto it = choice.find(line);
        if (it != choice.end()) return it->second;
        // Clearing invalidates references returned earlier, so use a returned path before asking
        // for another line.
        if (choice.size() >= kMaxChoices) choice.clear();
        const std::u32string cps = CodePoints(line);
        std::string best;
        size_t bestCovered = 0;
        std::error_code ec;
        if (std::filesystem::exists(kSystemFont, ec))
            if (TTF_Font* f = get(kSystemFont, 16, 0)) {
                best = kSystemFont;
                bestCovered = Covered(f, cps);
            }
        // Starting fc-match costs a process, so it is skipped when DejaVu already covers every
        // character.
        if (bestCovered < cps.size()) {
            const std::string other = Matched(cps);
            // The match must cover strictly more, so a tie stays with DejaVu.
            if (!other.empty() && other != best)
                if (TTF_Font* f = get(other, 16, 0); f && Covered(f, cps) > bestCovered) best = other;
        }
        // An empty result is remembered too, which spares another search for the same line.
        return choice[line] = best;
    }
};

FallbackText::FallbackText() : fonts_(std::make_unique<Fonts>()) {}
// Defined here, where Fonts is complete, as unique_ptr needs in order to delete it.
FallbackText::~FallbackText() = default;

// Measures without any outline; 0 when no font is found or measuring fails.
int FallbackText::width(const std::string& line, int px) {
    const std::string& path = fonts_->fontFor(line);
    TTF_Font* f = path.empty() ? nullptr : fonts_->get(path, px, 0);
    int w = 0, h = 0;
    return f && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0 ? w : 0;
}

// The caller owns the returned surface and must free it; null means no font or a failed render.
SDL_Surface* FallbackText::line(const std::string& line, int px, int outline, const SDL_Color& fg, int ascent,
                                int height) {
    const std::string& path = fonts_->fontFor(line);
    TTF_Font* f = path.empty() ? nullptr : fonts_->get(path, px, outline);
    if (!f) return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), fg);
    if (!s) return nullptr;
    // Another face keeps its own line height: its baseline is put on ours.
    // (An outline grows the picture on every side but keeps the face's metrics.)
    const int rows = height + 2 * outline, dy = ascent - TTF_FontAscent(fonts_->get(path, px, 0));
    // With height 20 and outline 2, rows is 24; an ascent of 15 against the face's 17 makes dy -2,
    // so the picture moves up and loses its top two rows.
    if (dy == 0 && s->h == rows) return s;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s->w, rows, 32, s->format->format);
    if (out) {
        // The text's colour at zero alpha keeps a dark fringe from appearing if the edges are
        // later filtered.
        SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, fg.r, fg.g, fg.b, 0));
        // Without blending, the blit copies alpha unchanged instead of mixing it into the
        // transparent fill.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_Rect at{0, dy, s->w, s->h};
        SDL_BlitSurface(s, nullptr, out, &at);
    }
    SDL_FreeSurface(s);
    return out;
}

} // namespace engine
