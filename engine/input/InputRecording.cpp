/*
 * Stores a run's input as a file of changes and turns such a file back into the frames the game
 * reads. Recorder and playback each install themselves as the Input's single frame hook and count
 * the calls from 1, so both must be attached at the same point of a run for the numbers to match.
 * Loading goes one way: split into bounded lines, parse, check every field, store by frame number.
 * The checks throw Malformed, which is caught in one place and becomes a false result with a
 * message.
 */
#include "engine/input/InputRecording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// Events as short arrays: ["d"|"m"|"u", pointer, x, y] for pointers, ["k", key] for keys.
const char* const kKinds[] = {"d", "m", "u", "k"};

Json ToJson(uint64_t frame, const Input::Frame& f) {
    Json j = {{"f", frame}};
    if (!f.events.empty()) {
        Json e = Json::array();
        for (const InputEvent& k : f.events) {
            if (k.kind == InputEvent::Kind::Nav)
                e.push_back({"k", static_cast<int>(k.key)});
            else
                e.push_back({kKinds[static_cast<int>(k.kind)], k.pointer, k.position.x, k.position.y});
        }
        j["e"] = e;
    }
    // Unlike "e", this is written even when empty, because the reader refuses a frame line without
    // "t" or "a".
    Json t = Json::array();
    for (const Touch& k : f.touches)
        t.push_back({k.fingerId, k.position.x, k.position.y});
    j["t"] = t;
    // The floats widen to doubles without loss and are dumped with enough digits to parse back to
    // the same value, which exact playback relies on.
    j["a"] = {f.acceleration.x, f.acceleration.y, f.acceleration.z};
    return j;
}

// A replay is outside input: every line is bounded in length and depth
// before it is parsed, every field's type is checked, and any fault names the
// line, the field and what was expected.
constexpr std::size_t kMaxLine = 64 * 1024; // a frame's capped input takes a few kB
// Those three are the line's object, its "e" or "t" list and one entry in it.
constexpr int kMaxDepth = 8;                // the deepest a recorder writes is 3
constexpr std::uint64_t kMaxFrame = 24ull * 60 * 60 * 60;

// Thrown by the checks below without a line number; ReadReplay adds the path and line when it
// catches it.
struct Malformed {
    std::string message;
};

// The value as a message quotes it: short (Log escapes what it holds).
std::string Quoted(const Json& v) {
    // Invalid UTF-8 is replaced, since dump would otherwise throw while an error message is being
    // built.
    std::string d = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    return d.size() > 40 ? d.substr(0, 40) + "..." : d;
}

// Never returns, so callers can go on as if the check held. A bad x in the first touch reads:
// "t[0][1]" is null, expected a number from -1e9 to 1e9. An empty field name stands for the whole
// line.
[[noreturn]] void Expected(const std::string& field, const Json& v, const std::string& what) {
    throw Malformed{(field.empty() ? "" : "\"" + field + "\" ") + "is " + Quoted(v) + ", expected " + what};
}

// Passes v itself through, so the result lives only as long as the Json it came from. With exactly
// at 0 any length will do, even none.
const Json& ArrayOf(const std::string& field, const Json& v, std::size_t exactly = 0) {
    if (!v.is_array() || (exactly && v.size() != exactly))
        Expected(field, v, exactly ? "an array of " + std::to_string(exactly) : std::string("an array"));
    return v;
}

float Number(const std::string& field, const Json& v) {
    // The type test comes first because get throws on a value that is not a number. The limit also
    // keeps the narrowing to float in range.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > 1e9)
        Expected(field, v, "a number from -1e9 to 1e9");
    return v.get<float>();
}

// Needs hi to be 0 or more, as it is compared unsigned. A number written with a fraction, such as
// 3.0, is refused.
long long Whole(const std::string& field, const Json& v, long long lo, long long hi) {
    bool whole = false;
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too, so this case must come first. Read as signed, 18446744073709551615 would turn into -1
    // and pass a range that starts at -1000000.
    if (v.is_number_unsigned())
        whole = v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi) && v.get<long long>() >= lo;
    else if (v.is_number_integer())
        whole = v.get<long long>() >= lo && v.get<long long>() <= hi;
    if (!whole) Expected(field, v, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v.get<long long>();
}

// Nests to name inner values: Item(Item("e", 2), 1) gives e[2][1].
std::string Item(const std::string& field, std::size_t k) {
    return field + "[" + std::to_string(k) + "]";
}

// What one frame may hold is capped as live input is, while reading: a
// crafted file cannot make a frame slow or the replay large.
Input::Frame FromJson(const Json& j) {
    // A misspelt field is reported here instead of being silently dropped. "f" is allowed but read
    // by the caller.
    for (const auto& [key, value] : j.items())
        if (key != "f" && key != "e" && key != "t" && key != "a")
            throw Malformed{"unknown field \"" + key + "\""};
    Input::Frame f;
    if (j.contains("e")) {
        std::size_t k = 0;
        for (const Json& e : ArrayOf("e", j["e"])) {
            const std::string at = Item("e", k++);
            if (!e.is_array() || e.empty() || !e[0].is_string())
                Expected(at, e, "an event: [\"d\"|\"m\"|\"u\", pointer, x, y] or [\"k\", key]");
            const std::string kind = e[0].get<std::string>();
            InputEvent ev;
            if (kind == "k") {
                ArrayOf(at, e, 2);
                ev.key =
                    static_cast<NavKey>(Whole(Item(at, 1), e[1], 0, static_cast<int>(NavKey::Count) - 1));
                ev.kind = InputEvent::Kind::Nav;
            } else {
                // The search stops before the last entry, "k", which has a shape of its own and
                // was handled above.
                auto kinds = std::find(std::begin(kKinds), std::end(kKinds) - 1, kind);
                if (kinds == std::end(kKinds) - 1)
                    Expected(Item(at, 0), e[0], "\"d\", \"m\", \"u\" or \"k\"");
                ArrayOf(at, e, 4);
                // The position in kKinds is the enum value, so the table and InputEvent::Kind must
                // keep the same order: "m" is at 1, which is Move.
                ev.kind = static_cast<InputEvent::Kind>(kinds - std::begin(kKinds));
                ev.pointer = static_cast<int>(Whole(Item(at, 1), e[1], -1000000, 1000000));
                ev.position = {Number(Item(at, 2), e[2]), Number(Item(at, 3), e[3])};
            }
            // Entries past the cap are dropped only after they were checked, so a fault in the
            // 40th event still fails the file.
            if (f.events.size() < static_cast<size_t>(Input::kMaxEventsPerFrame)) f.events.push_back(ev);
        }
    }
    if (!j.contains("t")) throw Malformed{"no field \"t\""};
    std::size_t k = 0;
    for (const Json& t : ArrayOf("t", j["t"])) {
        const std::string at = Item("t", k++);
        ArrayOf(at, t, 3);
        // The file holds no phase, so a touch reads back as Began whatever it was when recorded.
        Touch touch{static_cast<int>(Whole(Item(at, 0), t[0], -1000000, 1000000)),
                    {Number(Item(at, 1), t[1]), Number(Item(at, 2), t[2])},
                    TouchPhase::Began};
        if (f.touches.size() < static_cast<size_t>(Input::kMaxTouches)) f.touches.push_back(touch);
    }
    if (!j.contains("a")) throw Malformed{"no field \"a\""};
    const Json& a = ArrayOf("a", j["a"], 3);
    f.acceleration = {Number("a[0]", a[0]), Number("a[1]", a[1]), Number("a[2]", a[2])};
    return f;
}

// A replay's lines, read from a regular file only (a FIFO or a device would
// block or never end), opened without blocking.
class ReplayLines {
  public:
    explicit ReplayLines(const std::filesystem::path& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = std::string("cannot open the file: ") + std::strerror(errno);
            return;
        }
        struct stat st {};
        // Asks the open descriptor, not the path, so the file checked is the one that is read. The
        // caller must look at error() before the first next().
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) error_ = "not a regular file";
    }
    ~ReplayLines() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    ReplayLines(const ReplayLines&) = delete;
    ReplayLines& operator=(const ReplayLines&) = delete;
    const std::string& error() const { return error_; }
    int number() const { return number_; }

    // The next line, checked for length and depth; false at the end.
    bool next(std::string& line) {
        line.clear();
        for (;;) {
            // The buffer outlives the call: one read may hold many lines, and a line may span
            // several reads, its parts gathered in line.
            if (at_ == size_) {
                ssize_t n;
                while ((n = ::read(fd_, buffer_.data(), buffer_.size())) < 0 && errno == EINTR) {
                }
                if (n < 0) throw Malformed{std::string("cannot read the file: ") + std::strerror(errno)};
                if (n == 0) {
                    // A last line without a newline is still returned; the call after it finds
                    // nothing and reports the end.
                    if (line.empty() && !partial_) return false;
                    partial_ = false;
                    break;
                }
                at_ = 0;
                size_ = static_cast<std::size_t>(n);
            }
            const char* from = buffer_.data() + at_;
            const void* nl = std::memchr(from, '\n', size_ - at_);
            const std::size_t take =
                nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - from) : size_ - at_;
            // Tested before appending, so line never grows past the limit: with 60000 bytes
            // gathered, 6000 more are refused. The count goes up first so that the message names
            // this line.
            if (line.size() + take > kMaxLine) {
                ++number_;
                throw Malformed{"longer than " + std::to_string(kMaxLine) + " bytes"};
            }
            line.append(from, take);
            at_ += take;
            partial_ = true;
            if (nl) {
                ++at_;
                partial_ = false;
                break;
            }
        }
        ++number_;
        // Brackets inside strings do not nest, so the scan follows quotes and backslash escapes.
        // Eight open levels pass, the ninth throws.
        int depth = 0;
        bool text = false, escaped = false;
        for (char c : line) {
            if (text) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    text = false;
            } else if (c == '"') {
                text = true;
            } else if ((c == '[' || c == '{') && ++depth > kMaxDepth) {
                throw Malformed{"nested deeper than " + std::to_string(kMaxDepth) + " levels"};
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
        return true;
    }

    static Json Parse(const std::string& line) {
        try {
            return Json::parse(line);
        } catch (const Json::parse_error& e) {
            // parse_error derives from Json::exception, so it has to be caught first to keep its
            // byte position.
            throw Malformed{"not JSON (at byte " + std::to_string(e.byte) + ")"};
        } catch (const Json::exception&) { // a number past a double's range
            throw Malformed{"not JSON (a number out of range)"};
        }
    }

  private:
    int fd_ = -1;
    std::string error_;
    std::array<char, 64 * 1024> buffer_{};
    std::size_t at_ = 0, size_ = 0;
    bool partial_ = false;
    int number_ = 0;
};
} // namespace

bool InputRecorder::open(const std::filesystem::path& path, Json header, std::string* why) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        if (why) *why = "cannot write " + path.string();
        return false;
    }
    // Set last, so these two replace whatever the caller's header held under the same names.
    header["format"] = format_;
    header["version"] = kReplayFormatVersion;
    out_ << header.dump() << "\n";
    return true;
}

void InputRecorder::attach(Input& input) {
    // The hook keeps a pointer to this recorder, which must outlive its use by input. Setting it
    // replaces any hook already there, a playback's included.
    input.setFrameHook([this](Input::Frame& f) {
        ++frame_;
        // Held state is written when it changes; events always.
        bool same = !first_ && f.events.empty() &&
                    Input::Frame{{}, f.touches, f.acceleration} ==
                        Input::Frame{{}, last_.touches, last_.acceleration};
        if (!same) {
            // The first frame is always written, giving playback a starting state. With a steady
            // touch and one tap at frame 5, only frames 1 and 5 get lines.
            if (out_) out_ << ToJson(frame_, f).dump() << "\n";
            last_ = f;
            first_ = false;
        }
    });
}

void InputRecorder::close() {
    if (out_.is_open()) {
        // Counts the quiet frames after the last change: if that was frame 5 and recording stopped
        // after 9, the replay still lasts 9. A second close finds the stream shut and writes
        // nothing.
        out_ << Json({{"end", frame_}}).dump() << "\n";
        out_.close();
    }
}

namespace {
void CheckHeader(const std::string& format, const Json& header) {
    if (!header.is_object()) Expected("", header, "an object");
    // The format is settled before the version, so another product's file is called no replay at
    // all rather than a wrong version.
    if (!header.contains("format") || header["format"] != format) {
        if (header.contains("format") && !header["format"].is_string())
            Expected("format", header["format"], "the text \"" + format + "\"");
        throw Malformed{"not a replay file"};
    }
    if (!header.contains("version")) throw Malformed{"the replay has no format version"};
    const Json& version = header["version"];
    if (!version.is_number_integer()) Expected("version", version, "a whole number");
    if (version != kReplayFormatVersion)
        throw Malformed{"replay format version " + Quoted(version) +
                        " is not supported (this game plays version " + std::to_string(kReplayFormatVersion) +
                        ")"};
}

// Reads a replay, the header alone or all of it; a message naming the line on
// any fault.
bool ReadReplay(const std::string& format, const std::filesystem::path& path, Json& header,
                std::map<uint64_t, Input::Frame>* changes, uint64_t* lastFrame, std::string* why) {
    // A null changes means the header alone is wanted, and later lines are then neither read nor
    // checked. Otherwise lastFrame must be set too. On a fault, changes keeps the frames stored
    // before the bad line.
    ReplayLines lines(path);
    auto fail = [&](const std::string& m) {
        if (why) *why = path.string() + ": " + m;
        return false;
    };
    if (!lines.error().empty()) return fail(lines.error());
    try {
        std::string line;
        if (!lines.next(line)) return fail("the file is empty");
        header = ReplayLines::Parse(line);
        CheckHeader(format, header);
        if (!changes) return true;
        while (lines.next(line)) {
            if (line.empty()) continue;
            const Json j = ReplayLines::Parse(line);
            if (!j.is_object()) Expected("", j, "an object");
            // A file without this line still loads; its length is then the highest frame number
            // seen.
            if (j.contains("end")) {
                if (j.size() != 1) throw Malformed{"an \"end\" line holds nothing else"};
                *lastFrame =
                    static_cast<uint64_t>(Whole("end", j["end"], 0, static_cast<long long>(kMaxFrame)));
                continue;
            }
            if (!j.contains("f")) throw Malformed{"no field \"f\""};
            const auto f = static_cast<uint64_t>(Whole("f", j["f"], 1, static_cast<long long>(kMaxFrame)));
            (*changes)[f] = FromJson(j);
            *lastFrame = std::max(*lastFrame, f);
        }
    } catch (const Malformed& m) {
        return fail("line " + std::to_string(std::max(lines.number(), 1)) + ": " + m.message);
    }
    return true;
}
} // namespace

bool InputPlayback::ReadHeader(const std::string& format, const std::filesystem::path& path, Json& header,
                               std::string* why) {
    return ReadReplay(format, path, header, nullptr, nullptr, why);
}

bool InputPlayback::open(const std::filesystem::path& path, std::string* why) {
    changes_.clear();
    lastFrame_ = 0;
    return ReadReplay(format_, path, header_, &changes_, &lastFrame_, why);
}
void InputPlayback::attach(Input& input) {
    input.setFrameHook([this](Input::Frame& f) {
        ++frame_;
        // Frames without a line repeat the held state: with lines for 1 and 5, frames 2 to 4 get
        // the touches of 1, and those from 6 on the touches of 5 without its events. Live input is
        // overwritten either way.
        auto it = changes_.find(frame_);
        if (it != changes_.end()) {
            f = it->second;
            current_ = it->second;
            current_.events.clear(); // events happen once; held state stays
        } else {
            f = current_;
        }
    });
}

} // namespace engine
