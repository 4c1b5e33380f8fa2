// Text: fonts, rendered lines kept while in use, and laying out a text in its box.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <span>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RendererImpl.h"

namespace engine {

namespace {

// Used when the data folder offers no .ttf. Its path contains "Bold", so font() adds no artificial
// bold to it.
constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Text lines unused for this many drawn frames are dropped, and sooner when
// the cache grows past kMaxTexts lines or kMaxTextBytes (a score that changes
// every frame: each of its lines is a picture of its own). Fonts go after as
// long unused, or past kMaxFonts (a text whose size is animated): each size
// keeps a couple of hundred kilobytes of glyphs, and the menu's and results'
// sizes are not the race's.
constexpr uint64_t kTextMaxAge = 300;
// Also the limit for kept layouts, in evictTexts.
constexpr size_t kMaxTexts = 256;
// A line of 200 by 32 pixels counts 25,600 bytes, so 20 such lines fit in these 524,288 bytes and
// the 21st goes over.
constexpr size_t kMaxTextBytes = 512u << 10;
constexpr size_t kMaxFonts = 16;

bool ContainsBold(const std::string& path) {
    return path.find("Bold") != std::string::npos;
}

} // namespace

// Worked out from the size alone, so evictTexts subtracts exactly what textLine added to
// textBytes.
size_t Renderer::Impl::BytesOf(const TextTex& t) {
    return static_cast<size_t>(t.w) * static_cast<size_t>(t.h) * 4;
}

// Takes the first bold and the first other font by sorted path. If one kind is absent the other
// serves for both, and with neither both become the fallback.
void Renderer::Impl::chooseFonts() {
    fontsChosen = true;
    std::vector<std::string> found;
    std::error_code ec;
    if (lastWorld) {
        auto dir = lastWorld->assets().dataDir() / "fonts";
        // With the error code, a folder that cannot be opened gives no entries instead of
        // throwing.
        for (auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().extension() == ".ttf") found.push_back(e.path().string());
    }
    // A directory is listed in no set order; sorting makes the same files give the same choice on
    // different machines.
    std::sort(found.begin(), found.end());
    for (auto& f : found) {
        if (regularFont.empty() && !ContainsBold(f)) regularFont = f;
        if (boldFont.empty() && ContainsBold(f)) boldFont = f;
    }
    if (regularFont.empty()) regularFont = boldFont;
    if (boldFont.empty()) boldFont = regularFont;
    if (regularFont.empty()) regularFont = boldFont = kFallbackFont;
}

// layOutText holds one returned reference while asking for a second font, so the map has to keep
// its elements in place when it grows.
auto Renderer::Impl::font(bool bold, int px, int outline) -> const Font& {
    auto key = std::make_tuple(bold, px, outline);
    auto it = fonts.find(key);
    if (it != fonts.end()) {
        it->second.used = frame;
        return it->second;
    }
    if (!fontsChosen) chooseFonts();
    const std::string& path = bold ? boldFont : regularFont;
    // Bold is drawn artificially only when the chosen file is not a bold one already, or it would
    // be thickened twice.
    int style = (bold && !ContainsBold(path)) ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    Font made;
    // Starts the keys of texts and layouts. It names the font by its settings rather than its
    // pointer, so pictures made before a font was closed are found again once it is reopened.
    made.key =
        path + '|' + std::to_string(px) + '|' + std::to_string(style) + '|' + std::to_string(outline) + '|';
    made.used = frame;
    made.font = TTF_OpenFont(path.c_str(), px);
    if (!made.font) {
        Log("font '" + path + "' does not open: " + TTF_GetError());
    } else {
        TTF_SetFontStyle(made.font, style);
        TTF_SetFontOutline(made.font, outline);
    }
    // A font that did not open is stored too, with a null handle, so it is not retried and logged
    // on each call while the entry lasts.
    return fonts[key] = std::move(made);
}

// Decodes UTF-8. A malformed sequence gives U+FFFD and moves on by a single byte, so the bytes E2
// 41 become U+FFFD followed by "A".
std::u32string CodePoints(const std::string& utf8) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        // The top bits of the first byte give the length; 0 marks a byte that cannot start a
        // character, such as a stray continuation byte.
        const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            ok = (p[i + static_cast<size_t>(k)] & 0xC0) == 0x80;
            // Six bits are added per continuation byte: C3 A9 starts as 3, then 3 * 64 + 0x29 =
            // 233, which is U+00E9.
            c = (c << 6) | (p[i + static_cast<size_t>(k)] & 0x3F);
        }
        out += ok ? c : U'\uFFFD';
        i += ok ? static_cast<size_t>(len) : 1;
    }
    return out;
}

// Control characters below 0x20 are not held against the font. Text is decoded only once a byte of
// 0x80 or more turns up, so plain ASCII needs no second string.
bool Renderer::Impl::Provides(TTF_Font* f, const std::string& text) {
    for (char ch : text)
        if (static_cast<unsigned char>(ch) >= 0x80) {
            for (char32_t c : CodePoints(text))
                if (c >= 0x20 && !TTF_GlyphIsProvided32(f, c)) return false;
            return true;
        }
    for (char ch : text)
        if (const auto b = static_cast<unsigned char>(ch); b >= 0x20 && !TTF_GlyphIsProvided32(f, b))
            return false;
    return true;
}

FallbackText& Renderer::Impl::fallbackText() {
    if (!fallback) fallback = std::make_unique<FallbackText>();
    return *fallback;
}

// Prefers the fallback for the same lines as textLine, so wrapping measures what will be drawn.
// Gives 0 if the font cannot measure the text.
int Renderer::Impl::lineWidth(TTF_Font* f, int px, const std::string& text) {
    if (!Provides(f, text))
        if (int wide = fallbackText().width(text, px); wide > 0) return wide;
    int tw = 0, th = 0;
    return TTF_SizeUTF8(f, text.c_str(), &tw, &th) == 0 ? tw : 0;
}

// Returns the kept picture of a line or renders it. layOutText holds the pointer across further
// calls, so texts has to keep its elements in place when it grows. Null means nothing was rendered
// or kept.
auto Renderer::Impl::textLine(TTF_Font* f, const std::string& fontKey, const std::string& line, Color c,
                              TTF_Font* plain, int px, int outline) -> const TextTex* {
    // Alpha is left at 255 and out of the key: copyText applies it when drawing, so a fading text
    // keeps using one picture.
    SDL_Color fg{To8(c.r), To8(c.g), To8(c.b), 255};
    std::string& key = lineKey;
    key = fontKey;
    // The colour takes exactly three raw bytes, so the line that follows cannot be confused with
    // it.
    key += static_cast<char>(fg.r);
    key += static_cast<char>(fg.g);
    key += static_cast<char>(fg.b);
    key += line;
    auto it = texts.find(key);
    if (it != texts.end()) {
        it->second.used = frame;
        return &it->second;
    }
    // A name from a server may be in any script: the game's font has only
    // the game's own characters.
    SDL_Surface* s = nullptr;
    if (!Provides(f, line)) {
        // Ascent and height come from the font without outline, so a fallback line and its outline
        // are placed by the same measures.
        s = fallbackText().line(line, px, outline, fg, TTF_FontAscent(plain), TTF_FontHeight(plain));
        if (s) ++fallbackLines;
    }
    if (!s) s = TTF_RenderUTF8_Blended(f, line.c_str(), fg);
    if (!s) return nullptr;
    TextTex t;
    t.w = s->w;
    t.h = s->h;
    t.used = frame;
    if (software) {
        // The SoftImage takes over the surface and frees it, which is why only the other branch
        // calls SDL_FreeSurface.
        t.soft = std::make_unique<SoftImage>(s);
    } else {
        t.tex = SDL_CreateTextureFromSurface(sdl, s);
        SDL_FreeSurface(s);
        if (!t.tex) return nullptr;
        SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    }
    textBytes += BytesOf(t);
    return &(texts[std::move(key)] = std::move(t));
}

const std::vector<std::string>& Renderer::Impl::wrappedLines(const std::string& text, float width, bool wrap,
                                                             TTF_Font* font, int px,
                                                             const std::string& fontKey) {
    // This buffer is shared with textLine, so textLine must not run between building the key and
    // moving it into the map. lineWidth, called in between, leaves it alone.
    std::string& layoutKey = lineKey;
    layoutKey = fontKey;
    layoutKey += wrap ? 'w' : 'n';
    char whole[24]; // widths are compared whole
    // A width of 200.7 is written as "200|", so 200.2 finds the same layout. The bar keeps width
    // 12 with text "3" apart from width 123 with no text.
    layoutKey.append(whole, static_cast<size_t>(std::snprintf(whole, sizeof whole, "%ld|",
                                                              static_cast<long>(std::floor(width)))));
    layoutKey += text;
    auto found = layouts.find(layoutKey);
    if (found == layouts.end()) {
        std::vector<std::string> lines;
        size_t start = 0;
        for (;;) {
            size_t nl = text.find('\n', start);
            std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            // An empty paragraph is kept as an empty line, so "a\n\nb" takes three rows.
            if (!wrap || para.empty() || static_cast<float>(lineWidth(font, px, para)) <= width) {
                lines.push_back(para);
            } else {
                std::string cur;
                size_t p = 0;
                while (p <= para.size()) {
                    size_t sp = para.find(' ', p);
                    std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
                    std::string trial = cur.empty() ? word : cur + ' ' + word;
                    // Breaks only if the line already holds something: a word wider than the box
                    // gets a line to itself and is not split. If "aa bb" fits but "aa bb cc" does
                    // not, the lines are "aa bb" and "cc".
                    if (!cur.empty() && static_cast<float>(lineWidth(font, px, trial)) > width) {
                        lines.push_back(cur);
                        cur = word;
                    } else {
                        cur = trial;
                    }
                    if (sp == std::string::npos) break;
                    p = sp + 1;
                }
                lines.push_back(cur);
            }
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        found = layouts.emplace(std::move(layoutKey), Impl::Layout{std::move(lines), 0}).first;
    }
    // Marked for new and found entries alike. evictTexts spares what was used in the current
    // frame, so the returned reference outlasts the drawing of that text.
    found->second.used = frame;
    return found->second.lines;
}

void Renderer::Impl::copyText(const TextTex& t, float x, float y, float alpha) {
    if (t.soft) {
        // Placed as SDL's software renderer places a copy: whole pixels, toward zero.
        const int tx = viewX + static_cast<int>(x), ty = static_cast<int>(y);
        SDL_Surface* on = canvas();
        unhidden(ty, ty + t.h, [&](SDL_Rect c) { t.soft->draw(on, c, tx, ty, nullptr, true, To8(alpha)); });
    } else
        copy(t.tex, nullptr, {x, y, static_cast<float>(t.w), static_cast<float>(t.h)}, Color{1, 1, 1, alpha});
}

// One rule for three caches: an entry goes when unused too long, or, when its cache is over the
// limit, if it was not used in this frame. Whatever the current frame has drawn with stays.
void Renderer::Impl::evictTexts() {
    // Tested once before the loop, so a cache over its limit loses all that this frame did not
    // use, not just the surplus.
    const bool manyFonts = fonts.size() > kMaxFonts;
    for (auto it = fonts.begin(); it != fonts.end();) {
        if (frame - it->second.used > kTextMaxAge || (manyFonts && it->second.used != frame)) {
            if (it->second.font) TTF_CloseFont(it->second.font);
            it = fonts.erase(it);
        } else {
            ++it;
        }
    }
    bool crowded = layouts.size() > kMaxTexts;
    for (auto it = layouts.begin(); it != layouts.end();) {
        if (frame - it->second.used > kTextMaxAge || (crowded && it->second.used != frame))
            it = layouts.erase(it);
        else
            ++it;
    }
    bool full = texts.size() > kMaxTexts || textBytes > kMaxTextBytes;
    for (auto it = texts.begin(); it != texts.end();) {
        if (frame - it->second.used > kTextMaxAge || (full && it->second.used != frame)) {
            textBytes -= BytesOf(it->second);
            // Null under software drawing, where erasing the entry frees its SoftImage.
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
}

size_t Renderer::textCacheSize() const {
    return impl_->texts.size();
}

// Counts fallback lines as they are rendered; evicting them does not lower it.
size_t Renderer::fallbackTextLines() const {
    return impl_->fallbackLines;
}

// Which characters a font has does not depend on its size, so one fixed size is asked for. False
// if the font does not open.
bool Renderer::fontHas(const std::string& text, bool bold) {
    TTF_Font* f = impl_->font(bold, 16, 0).font;
    return f && Impl::Provides(f, text);
}

void Renderer::layOutText(const std::string& text, Rect r, const TextStyle& st) {
    Impl& m = *impl_;
    // SDL_ttf takes whole sizes, so 0.3 rounds to 0 and is raised to 1.
    const int px = std::max(1, static_cast<int>(std::lround(st.pixelSize)));
    const Impl::Font& regular = m.font(st.bold, px, 0);
    TTF_Font* font = regular.font;
    if (!font) return;
    const std::string& fontKey = regular.key;

    // Lines: the text's own breaks, then greedy word wrap to the width; the
    // same text in the same box breaks the same way, so that is kept. A label
    // that neither wraps nor breaks is its own one line.
    std::span<const std::string> lines;
    if (!st.wrap && text.find('\n') == std::string::npos)
        lines = {&text, 1};
    else
        lines = m.wrappedLines(text, r.width, st.wrap, font, px, fontKey);

    // The alignment value runs row by row in threes: 5 gives row 1, the middle, and column 2, the
    // right.
    const int row = static_cast<int>(st.alignment) / 3, col = static_cast<int>(st.alignment) % 3;
    const float skip = static_cast<float>(TTF_FontLineSkip(font));
    const float block = skip * static_cast<float>(lines.size());
    const float top = m.sdlY(r.y, r.height);
    // Two lines of 20 in a box 100 high make a block of 40: it starts 30 below the top when
    // centred and 60 below when at the bottom. A block taller than the box spills over both ends
    // when centred.
    float y = row == 0 ? top : row == 1 ? top + (r.height - block) / 2 : top + r.height - block;
    const int outline = static_cast<int>(std::lround(st.outlineWidth));
    const Impl::Font* outlined = outline > 0 ? &m.font(st.bold, px, outline) : nullptr;
    TTF_Font* outlineFont = outlined ? outlined->font : nullptr;
    for (const std::string& line : lines) {
        if (!line.empty()) {
            const Impl::TextTex* t = m.textLine(font, fontKey, line, st.color, font, px, 0);
            if (t) {
                float x = col == 0   ? r.x
                          : col == 1 ? r.x + (r.width - static_cast<float>(t->w)) / 2
                                     : r.xMax() - static_cast<float>(t->w);
                // Whole pixels keep glyphs sharp.
                x = std::round(x);
                float yy = std::round(y);
                // Shadow, then outline, then the text itself, so that each covers the one before.
                // The shadow's y is subtracted because its offset points up while screen y grows
                // downwards.
                if (st.shadowOffset.x != 0 || st.shadowOffset.y != 0)
                    if (const Impl::TextTex* sh =
                            m.textLine(font, fontKey, line, st.shadowColor, font, px, 0))
                        m.copyText(*sh, x + st.shadowOffset.x, yy - st.shadowOffset.y, st.shadowColor.a);
                if (outlineFont)
                    if (const Impl::TextTex* o = m.textLine(outlineFont, outlined->key, line, st.outlineColor,
                                                            font, px, outline)) {
                        // The outlined picture has an extra border on all sides: with an outline
                        // of 2 its glyphs start 2 pixels further in, so it is moved 2 left and up.
                        auto ol = static_cast<float>(outline);
                        m.copyText(*o, x - ol, yy - ol, st.outlineColor.a);
                    }
                m.copyText(*t, x, yy, st.color.a);
            }
        }
        // Empty lines advance too, which keeps blank rows in the text.
        y += skip;
    }
}

} // namespace engine
