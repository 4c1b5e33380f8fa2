/*
 * Turns the words of the command line into a GameOptions, or into one message saying what is
 * wrong. A single loop reads the words left to right, and small lambdas fetch and check the value
 * that follows an option; conflicts between options are judged after the loop, when all are known.
 * A replay goes through the same parser a second time: its header's fields are rewritten as option
 * and value pairs, so both routes share one set of checks. The replay step therefore needs options
 * already parsed, with the replay path in them.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/input/InputRecording.h"
#include "game/GameSetup.h"

namespace {

// The whole text must be one decimal integer. from_chars takes a leading minus but no plus and no
// spaces, and reports empty or overflowing input through `ec`. The pointer check refuses
// leftovers: "12x" stops at the x, short of the end.
bool ParseInt(const std::string& s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Plain decimals as the help shows them (an exponent allowed): no hex floats,
// no inf or nan, no spaces around, whatever the C library would also take.
bool ParseFloat(const std::string& s, double& out) {
    // On an empty string s[0] is the terminating zero, so k stays 0 and the mantissa check below
    // refuses it.
    size_t k = s[0] == '-' ? 1 : 0;
    // Moves the shared position k over a run of digits and returns how many there were. For
    // "-2.5e-3" the calls return 1, 1 and 1, and k ends at 7, the length of the text.
    auto digits = [&] {
        const size_t from = k;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9')
            ++k;
        return k - from;
    };
    size_t mantissa = digits();
    if (k < s.size() && s[k] == '.') {
        ++k;
        mantissa += digits();
    }
    // One digit on either side of the point is enough: ".5" and "5." pass, "." and "-" do not.
    if (mantissa == 0) return false;
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        ++k;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (digits() == 0) return false;
    }
    if (k != s.size()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end); // only plain decimals get here
    // The syntax check can't see the size of a number: "1e999" is well formed but strtod gives
    // infinity, which is refused here.
    return end == s.c_str() + s.size() && std::isfinite(out);
}

} // namespace

// ParseCommandLine doesn't read this text, so an option that is added or changed there has to be
// edited here by hand too.
std::string UsageText() {
    return "usage:\n"
           "  kestrun [--data-dir DIR] [--seed N] [--window WxH] [--fullscreen] [--ads off|house|fail]\n"
           "          [--autopilot] [--scene 0|1] [--trace FILE.jsonl] [--record FILE]\n"
           "  kestrun --headless [--autopilot] [--seconds S | --frames N | --courses N] [--dt SECONDS]\n"
           "          [--seed N] [--data-dir DIR] [--scene 0|1] [--report FILE.json] [--trace FILE.jsonl]\n"
           "          [--sound-out FILE.wav] [--record FILE | --replay FILE] [--window WxH]\n"
           "  kestrun --screenshot FILE.png [--scene 0|1] [--at SECONDS] [--autopilot] [--window WxH]\n"
           "  kestrun --version | --help\n"
           "\n"
           "  --data-dir DIR   where the progress file and the user settings live\n"
           "  --seed N         seed of the game's random generator (a run is reproducible)\n"
           "  --window WxH     window size in points (default 540x960); headless and for\n"
           "                   screenshots, the simulated screen in pixels (default 1080x1920)\n"
           "  --fullscreen     start fullscreen (F11 toggles)\n"
           "  --headless       no window: fixed frame time, sound mixed offline\n"
           "  --autopilot      the game plays itself through the same input a player has\n"
           "  --trace FILE     one JSON line per game event\n";
}

// An option given again replaces its earlier value. The first bad word ends the parse, and the
// options gathered so far are dropped with it.
std::optional<GameOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    GameOptions o;
    // Counts each time a run limit is given, not which one, so "--frames 5 --frames 6" also ends
    // up at 2 and is refused after the loop.
    int limits = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word whatever it looks like, so "--seed -5" reaches the seed's own check.
        // Moving i on keeps the loop from reading the value as an option; `a` still refers to the
        // option, which the messages rely on.
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        // `what` serves both messages, "--dt needs a frame time in seconds" and "--dt: 'x' is not
        // a frame time in seconds", so it has to read well after either. Zero is refused unless
        // allowZero is set, as for --at, where 0 is a valid moment.
        auto positive = [&](const char* what, double& out, bool allowZero = false) {
            auto v = value(what);
            if (!v) return false;
            if (!ParseFloat(*v, out) || out < 0 || (!allowZero && out == 0)) {
                error = a + ": '" + *v + "' is not " + what;
                return false;
            }
            return true;
        };
        // Both ends are allowed. Call it only after the value was fetched: args[i] is then the
        // value as typed, which the message quotes. The stream prints a limit such as 0.5 without
        // the trailing zeros std::to_string would add.
        auto within = [&](double v, double lo, double hi, const char* unit) {
            if (v >= lo && v <= hi) return true;
            std::ostringstream range;
            range << a << ": '" << args[i] << "' is out of range (" << lo << " to " << hi << unit << ")";
            error = range.str();
            return false;
        };
        // Parsing goes on after --help and --version, so a bad word later in the line still fails
        // the parse.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            long long n = 0;
            // The value passes through a signed 64-bit integer, so the largest seed accepted is
            // 9223372036854775807.
            if (!ParseInt(*v, n) || n < 0) {
                error = "--seed: '" + *v + "' is not a whole number of 0 or more";
                return std::nullopt;
            }
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--window") {
            auto v = value("a size like 540x960");
            if (!v) return std::nullopt;
            auto x = v->find('x');
            long long w = 0, h = 0;
            // For "540x960" the x is at 3, giving "540" and "960". The test for a missing x must
            // come first, since the substr calls use its position. A second x, as in "540x960x2",
            // stays in the height and fails ParseInt. The range is checked before the casts to
            // int.
            if (x == std::string::npos || !ParseInt(v->substr(0, x), w) || !ParseInt(v->substr(x + 1), h) ||
                w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--window: '" + *v + "' is not a size like 540x960 (64 to 8192 each)";
                return std::nullopt;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
            o.windowGiven = true;
        } else if (a == "--seconds") {
            double s;
            if (!positive("a number of seconds", s)) return std::nullopt;
            // Zero was already refused by `positive`, so in practice this adds only the upper
            // limit.
            if (!within(s, 0, GameOptions::kMaxSeconds, " s")) return std::nullopt;
            o.seconds = s;
            ++limits;
        } else if (a == "--frames") {
            auto v = value("a number of frames");
            if (!v) return std::nullopt;
            long long n = 0;
            if (!ParseInt(*v, n) || n <= 0) {
                error = "--frames: '" + *v + "' is not a number of frames";
                return std::nullopt;
            }
            if (!within(static_cast<double>(n), 1, static_cast<double>(GameOptions::kMaxFrames), ""))
                return std::nullopt;
            o.frames = n;
            ++limits;
        } else if (a == "--courses") {
            auto v = value("a number of courses");
            if (!v) return std::nullopt;
            long long n = 0;
            if (!ParseInt(*v, n) || n <= 0) {
                error = "--courses: '" + *v + "' is not a number of courses";
                return std::nullopt;
            }
            // Checked while still 64 bits wide: narrowing first could turn a huge count into a
            // small one that passes.
            if (!within(static_cast<double>(n), 1, static_cast<double>(GameOptions::kMaxCourses), ""))
                return std::nullopt;
            o.courses = static_cast<int>(n);
            ++limits;
        } else if (a == "--dt") {
            double s;
            if (!positive("a frame time in seconds", s)) return std::nullopt;
            if (!within(s, GameOptions::kMinDt, GameOptions::kMaxDt, " s")) return std::nullopt;
            o.dt = static_cast<float>(s);
        } else if (a == "--scene") {
            auto v = value("0 or 1");
            if (!v) return std::nullopt;
            if (*v != "0" && *v != "1") {
                error = "--scene: '" + *v + "' is not 0 or 1";
                return std::nullopt;
            }
            o.scene = *v == "1" ? 1 : 0;
        } else if (a == "--report") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            o.report = *v;
        } else if (a == "--trace") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            o.trace = *v;
        } else if (a == "--screenshot") {
            auto v = value("a PNG file");
            if (!v) return std::nullopt;
            o.screenshot = *v;
        } else if (a == "--at") {
            double s;
            if (!positive("a number of seconds", s, true)) return std::nullopt;
            if (!within(s, 0, GameOptions::kMaxSeconds, " s")) return std::nullopt;
            o.at = s;
        } else if (a == "--sound-out") {
            auto v = value("a WAV file");
            if (!v) return std::nullopt;
            o.soundOut = *v;
        } else if (a == "--ads") {
            auto v = value("off, house or fail");
            if (!v) return std::nullopt;
            if (*v != "off" && *v != "house" && *v != "fail") {
                error = "--ads: '" + *v + "' is not off, house or fail";
                return std::nullopt;
            }
            o.ads = *v;
        } else if (a == "--record") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            o.record = *v;
        } else if (a == "--replay") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            o.replay = *v;
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    if (limits > 1) {
        error = "give only one of --seconds, --frames and --courses";
        return std::nullopt;
    }
    if (!o.record.empty() && !o.replay.empty()) {
        error = "give only one of --record and --replay";
        return std::nullopt;
    }
    return o;
}

// `o` is written only after every field has passed, so a refused header leaves the options as they
// were.
bool ApplyReplayHeader(GameOptions& o, std::string& error) {
    engine::Json h;
    if (!engine::InputPlayback::ReadHeader(KestrunProduct().replayFormat(), o.replay, h, &error))
        return false;
    // Each field stands for the option it was recorded from and passes the same checks.
    struct Field {
        const char* name;
        const char* option;
        const char* type;
        bool (*typeOk)(const engine::Json&);
    };
    const Field fields[] = {
        {"seed", "--seed", "a whole number", [](const engine::Json& j) { return j.is_number_integer(); }},
        {"dt", "--dt", "a number", [](const engine::Json& j) { return j.is_number(); }},
        {"scene", "--scene", "a whole number", [](const engine::Json& j) { return j.is_number_integer(); }},
        {"ads", "--ads", "a text", [](const engine::Json& j) { return j.is_string(); }},
    };
    std::vector<std::string> args;
    for (const Field& f : fields) {
        if (!h.contains(f.name)) continue;
        const engine::Json& v = h[f.name];
        // Names the replay file and the field in front of the reason, and returns false so that a
        // caller can return it directly.
        auto refuse = [&](const std::string& why) {
            error = o.replay + ": line 1: the header's \"" + f.name + "\" " + why;
            return false;
        };
        if (!f.typeOk(v)) return refuse("is " + v.dump() + ", expected " + f.type);
        if (v == "") continue; // no --ads: the setting decided
        // dump() would keep the quotes around a string, and --ads would then refuse "house".
        std::string text = v.is_string() ? v.get<std::string>() : v.dump();
        if (v.is_number_float()) {
            // Nine significant digits are enough to get the same float back: 0.01666666753590107
            // becomes "0.0166666675", which --dt turns into the same frame time.
            char b[32];
            std::snprintf(b, sizeof b, "%.9g", v.get<double>());
            text = b;
        }
        std::string why;
        // Each pair is parsed alone so that a refusal can be tied to its field. A scene of 2
        // gives: the header's "scene" is refused: --scene: '2' is not 0 or 1.
        if (auto parsed = ParseCommandLine({f.option, text}, why); !parsed)
            return refuse("is refused: " + why);
        args.push_back(f.option);
        args.push_back(text);
    }
    // Can be dereferenced unchecked: each pair has passed alone, and the checks across options
    // concern only run limits and --record with --replay, which are never among these.
    GameOptions from = *ParseCommandLine(args, error);
    // A header without a seed means 1, even when --seed was given. The other fields keep the
    // command line's value when the header lacks them.
    o.seed = h.contains("seed") ? from.seed : std::optional<uint64_t>{1};
    if (h.contains("dt")) o.dt = from.dt;
    if (h.contains("scene")) o.scene = from.scene;
    if (h.contains("ads")) o.ads = from.ads; // empty when the setting decided
    return true;
}
