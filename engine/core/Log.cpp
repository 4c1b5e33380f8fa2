/*
 * Turns text into one printable line and hands it to a process-wide sink, or to stderr while that
 * sink is empty. Log runs its text through PrintableText first, which walks it one UTF-8 sequence
 * at a time, so a sink gets the same escaped, cut line as stderr.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include "engine/core/Handle.h"

namespace engine {
namespace {
// Built on first use, so logging during static initialization finds a constructed sink.
LogSink& sink() {
    static LogSink s;
    return s;
}

// The length of the well-formed UTF-8 sequence at s (0 when ill-formed).
std::size_t Utf8Length(std::string_view s) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(0);
    // Lead bytes 0xC0 and 0xC1 could only begin overlong forms, so they count as ill-formed.
    std::size_t n = c < 0x80                 ? 1
                    : c >= 0xC2 && c <= 0xDF ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((b(k) & 0xC0) != 0x80) return 0;
    if (n == 3 && ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F))) return 0; // overlong, surrogate
    if (n == 4 && ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) > 0x8F))) return 0; // overlong, too high
    return n;
}

} // namespace

std::string PrintableText(std::string_view text, std::size_t maxBytes) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 16);
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        const std::size_t n = Utf8Length(text.substr(at));
        std::string piece;
        if (n == 0 || c < 0x20 || c == 0x7F) {
            piece = {'\\', 'x', hex[c >> 4], hex[c & 0xF]};
        } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
            const auto d = static_cast<unsigned char>(text[at + 1]); // a C1 control
            piece = {'\\', 'u', '0', '0', hex[d >> 4], hex[d & 0xF]};
        } else {
            piece = text.substr(at, n);
        }
        // Checked before appending, so no character or escape is split; the note below may exceed
        // maxBytes.
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        // An ill-formed byte is skipped alone: E2 41 gives \xe2A.
        at += n == 0 ? 1 : n;
    }
    if (at < text.size()) out += "... (" + std::to_string(text.size() - at) + " more bytes)";
    return out;
}

void Log(std::string_view raw) {
    const std::string line = PrintableText(raw);
    if (sink()) {
        sink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void SetLogSink(LogSink s) {
    sink() = std::move(s);
}

} // namespace engine
