/*
 * Converts the player's record to and from the .NET binary serialization layout and keeps it on
 * disk. The encoder writes one fixed layout, while the decoder takes the members in any order but
 * stops at the first departure from the format, reporting its byte offset. Reading loads the whole
 * file under a size cap before decoding it. Saving writes a new temporary file next to the old
 * one, syncs it, renames it over the old one and then syncs the folder, so a failure before the
 * rename leaves the previous save as it was. Clearing left-over temporaries and locking the folder
 * are separate steps that neither reading nor saving takes for itself.
 */
#include "game/core/ProgressFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>

namespace game {
namespace {

// Record and type tags of the binary format.
constexpr std::uint8_t kSerializationHeader = 0;
constexpr std::uint8_t kClassWithMembersAndTypes = 5;
constexpr std::uint8_t kBinaryObjectString = 6;
// Known only so that the decoder can refuse it with a clear message; the encoder does not write
// it.
constexpr std::uint8_t kMemberReference = 9;
constexpr std::uint8_t kObjectNull = 10;
constexpr std::uint8_t kMessageEnd = 11;
constexpr std::uint8_t kBinaryLibrary = 12;
constexpr std::uint8_t kBinaryTypePrimitive = 0;
constexpr std::uint8_t kBinaryTypeString = 1;
constexpr std::uint8_t kPrimitiveInt32 = 8;

// Only written: the decoder skips over whatever library name it finds, whereas the class name has
// to match exactly.
constexpr std::string_view kLibraryName = "Kestrun";
constexpr std::string_view kClassName = "PlayerData";
constexpr std::int32_t kMemberCount = 7;
// This has to stay the last index, because the encoder writes the integer members with loops that
// stop just before it.
constexpr std::size_t kGift = 6; // index of the only string member
// A name's position is its member's index throughout, and Field switches on the same numbers, so
// the two must change together. This is also the order in which the encoder writes.
constexpr std::array<std::string_view, kMemberCount> kMemberNames = {
    "level", "controlType", "highScore", "audioEnabled", "playCounts", "versionCode", "gift"};

// Shared by the writer, which appends a process id and a random number to it, and by the clean-up,
// which deletes by this prefix. If the two differed, left-over files would stay behind.
constexpr const char* kTemporarySuffix = ".tmp.";

// A real file is a few hundred bytes; the cap keeps a stray huge file from
// being read into memory, and the writer refuses anything it would refuse.
constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;

// Gives a pointer to an integer member, const when the record is const. The gift has no case here
// and its index would land on versionCode, so callers must deal with kGift first.
template <typename Data> // PlayerData or const PlayerData
auto* Field(Data& d, std::size_t member) {
    switch (member) {
    case 0:
        return &d.level;
    case 1:
        return &d.controlType;
    case 2:
        return &d.highScore;
    case 3:
        return &d.audioEnabled;
    case 4:
        return &d.playCounts;
    default:
        return &d.versionCode;
    }
}

// Length of the well-formed UTF-8 sequence starting at s[0], or 0 when it is
// ill-formed; then *bad is the length of its maximal valid prefix (at least 1),
// which is how far a decoder skips before resynchronising.
std::size_t Utf8Sequence(const std::uint8_t* s, std::size_t n, std::size_t* bad) {
    // Reads a byte without checking n, so the caller must have at least one left. Both callers
    // loop only while bytes remain.
    const std::uint8_t b = s[0];
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b < 0x80) return 1;
    // Lead bytes C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes,
    // so they fall through to the last branch as one bad byte.
    if (b >= 0xC2 && b <= 0xDF) {
        need = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 3;
        if (b == 0xE0) lo = 0xA0; // overlong
        if (b == 0xED) hi = 0x9F; // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 4;
        if (b == 0xF0) lo = 0x90; // overlong
        if (b == 0xF4) hi = 0x8F; // above U+10FFFF
    } else {
        *bad = 1;
        return 0;
    }
    for (std::size_t k = 1; k < need; ++k) {
        // The length test comes first so that a cut-off sequence is not read past its end. For E2
        // 82 41 the second byte fits and the third does not, so *bad is 2 and decoding resumes at
        // 41.
        const bool inRange = k < n && s[k] >= (k == 1 ? lo : 0x80) && s[k] <= (k == 1 ? hi : 0xBF);
        if (!inRange) {
            *bad = k;
            return 0;
        }
    }
    return need;
}

// Replaces each ill-formed piece with U+FFFD and leaves valid text unchanged. The replacement
// takes three bytes, so the result can be longer than the input: 'a' followed by a lone FF grows
// from two bytes to four. The loop ends because each pass moves on by at least one byte.
std::string SanitizeUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t bad = 0;
        const std::size_t len = Utf8Sequence(s + i, text.size() - i, &bad);
        if (len > 0) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            out.append("\xEF\xBF\xBD");
            i += bad;
        }
    }
    return out;
}

class Writer {
  public:
    void U8(std::uint8_t v) { out_.push_back(v); }
    // Writes the lowest byte first whatever the machine's own byte order, so 1 becomes 01 00 00 00
    // and -1 becomes four FF bytes.
    void I32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            out_.push_back(static_cast<std::uint8_t>(u >> shift));
    }
    // The length counts bytes, not characters, and goes out seven bits at a time, lowest group
    // first, with the high bit set while more follow. A length of 300 becomes AC 02.
    void String(std::string_view s) {
        auto len = static_cast<std::uint32_t>(s.size());
        while (len >= 0x80) {
            out_.push_back(static_cast<std::uint8_t>(len | 0x80));
            len >>= 7;
        }
        out_.push_back(static_cast<std::uint8_t>(len));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    std::vector<std::uint8_t> Take() { return std::move(out_); }

  private:
    std::vector<std::uint8_t> out_;
};

// Carries a decoding failure from any depth up to DecodePlayerData, which turns it into an error
// result, so the parsing code needs no error checks between reads.
struct Malformed {
    DecodeError error;
};

[[noreturn]] void Fail(std::size_t offset, std::string message) {
    throw Malformed{DecodeError{std::move(message), offset}};
}

// A cursor over bytes it does not own, which must outlive it. Each read checks what is left before
// moving on, so pos_ never passes the end and the subtractions from the size cannot wrap.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t pos() const { return pos_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }

    std::uint8_t U8(std::string_view what) {
        Need(1, what);
        return bytes_[pos_++];
    }

    std::int32_t I32(std::string_view what) {
        Need(4, what);
        std::uint32_t u = 0;
        for (int k = 3; k >= 0; --k)
            u = (u << 8) | bytes_[pos_ + static_cast<std::size_t>(k)];
        pos_ += 4;
        return static_cast<std::int32_t>(u);
    }

    std::int32_t PositiveId(std::string_view what) {
        // The position is noted before the read so that the error points at the first byte of the
        // field and not just after it. The other checks do the same.
        const std::size_t at = pos_;
        const std::int32_t id = I32(what);
        if (id <= 0) Fail(at, std::string(what) + " must be positive, got " + std::to_string(id));
        return id;
    }

    void Expect(std::uint8_t tag, std::string_view record) {
        const std::size_t at = pos_;
        const std::uint8_t got = U8(record);
        if (got != tag)
            Fail(at, "expected " + std::string(record) + " (record type " + std::to_string(tag) +
                         "), got record type " + std::to_string(got));
    }

    void ExpectI32(std::int32_t want, std::string_view what) {
        const std::size_t at = pos_;
        const std::int32_t got = I32(what);
        if (got != want)
            Fail(at, std::string(what) + " must be " + std::to_string(want) + ", got " + std::to_string(got));
    }

    // LengthPrefixedString: a 7-bit-encoded byte count of one to five bytes,
    // then that many bytes of UTF-8. Like the .NET reader, a count padded with
    // zero groups is taken; bytes that need not be text are not checked.
    enum class Text { Utf8, AnyBytes };
    std::string String(std::string_view what, Text kind = Text::Utf8) {
        const std::size_t at = pos_;
        std::uint32_t len = 0;
        for (int k = 0;; ++k) {
            const std::size_t byteAt = pos_;
            const std::uint8_t b = U8(what);
            // Four groups fill bits 0 to 27, which leaves three bits for the fifth byte: FF FF FF
            // FF 07 is the largest length, 2147483647. The test also refuses a continuation bit
            // there, so the loop cannot reach a sixth byte.
            if (k == 4 && b > 0x07)
                Fail(byteAt, "length of " + std::string(what) + " does not fit in 31 bits");
            len |= static_cast<std::uint32_t>(b & 0x7F) << (7 * k);
            if ((b & 0x80) == 0) break;
        }
        const std::size_t left = bytes_.size() - pos_;
        // Checked before the text is scanned or copied, so a false length of two billion in a
        // short file fails without a huge allocation.
        if (len > left)
            Fail(at, "length " + std::to_string(len) + " of " + std::string(what) + " exceeds the " +
                         std::to_string(left) + " bytes left");
        const std::uint8_t* s = bytes_.data() + pos_;
        for (std::size_t i = 0; kind == Text::Utf8 && i < len;) {
            std::size_t bad = 0;
            const std::size_t seq = Utf8Sequence(s + i, len - i, &bad);
            // Points at the broken sequence itself, not at the start of the string.
            if (seq == 0) Fail(pos_ + i, std::string(what) + " is not valid UTF-8");
            i += seq;
        }
        std::string text(reinterpret_cast<const char*>(s), len);
        pos_ += len;
        return text;
    }

  private:
    void Need(std::size_t n, std::string_view what) const {
        const std::size_t left = bytes_.size() - pos_;
        if (n > left)
            Fail(pos_, "unexpected end of data reading " + std::string(what) + " (" + std::to_string(n) +
                           " bytes needed, " + std::to_string(left) + " left)");
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Follows the file from front to back with one cursor, so the order of the statements is the order
// of the format and cannot be rearranged. The record is returned only once everything has passed,
// so callers never get a half-filled one.
PlayerData Decode(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);

    r.Expect(kSerializationHeader, "SerializationHeaderRecord");
    const std::int32_t rootId = r.PositiveId("RootId");
    r.ExpectI32(-1, "HeaderId");
    r.ExpectI32(1, "MajorVersion");
    r.ExpectI32(0, "MinorVersion");

    r.Expect(kBinaryLibrary, "BinaryLibrary");
    const std::int32_t libraryId = r.PositiveId("LibraryId");
    r.String("LibraryName", Reader::Text::AnyBytes); // never used: any module name is fine

    r.Expect(kClassWithMembersAndTypes, "ClassWithMembersAndTypes");
    std::size_t at = r.pos();
    const std::int32_t classId = r.PositiveId("ObjectId");
    if (classId != rootId)
        Fail(at, "ObjectId " + std::to_string(classId) + " of the class record differs from RootId " +
                     std::to_string(rootId));
    if (classId == libraryId) Fail(at, "ObjectId " + std::to_string(classId) + " is already the LibraryId");
    at = r.pos();
    if (r.String("class name") != kClassName) Fail(at, "class name is not PlayerData");
    r.ExpectI32(kMemberCount, "MemberCount");

    // Members are matched by name; order[i] is the field the i-th member names.
    std::array<std::size_t, kMemberCount> order{};
    std::array<bool, kMemberCount> seen{};
    for (auto& member : order) {
        at = r.pos();
        const std::string name = r.String("member name");
        std::size_t m = 0;
        while (m < kMemberNames.size() && kMemberNames[m] != name)
            ++m;
        // A long unknown name is reported by its size alone, which keeps a damaged file from
        // filling the message.
        if (m == kMemberNames.size())
            Fail(at, name.size() <= 64 ? "unknown member \"" + name + "\""
                                       : "unknown member of " + std::to_string(name.size()) + " bytes");
        // With seven slots, seven known names and no repeats, all members must be present, so no
        // separate test for a missing one is needed.
        if (seen[m]) Fail(at, "member \"" + name + "\" appears twice");
        seen[m] = true;
        member = m;
    }
    // Types, integer kinds and values each come as a separate run in the order of the names. If
    // the file names gift first, order[0] is 6 and its type and value are expected first in their
    // runs.
    for (const std::size_t m : order) {
        at = r.pos();
        const std::uint8_t type = r.U8("BinaryTypeEnum");
        const std::uint8_t want = m == kGift ? kBinaryTypeString : kBinaryTypePrimitive;
        if (type != want)
            Fail(at, "member \"" + std::string(kMemberNames[m]) + "\" has BinaryTypeEnum " +
                         std::to_string(type) + ", expected " + std::to_string(want));
    }
    for (const std::size_t m : order) {
        if (m == kGift) continue; // a String member has no additional info
        at = r.pos();
        const std::uint8_t primitive = r.U8("PrimitiveTypeEnum");
        if (primitive != kPrimitiveInt32)
            Fail(at, "member \"" + std::string(kMemberNames[m]) + "\" has PrimitiveTypeEnum " +
                         std::to_string(primitive) + ", expected Int32 (8)");
    }
    at = r.pos();
    const std::int32_t classLibraryId = r.I32("class LibraryId");
    if (classLibraryId != libraryId)
        Fail(at, "class LibraryId " + std::to_string(classLibraryId) + " differs from the BinaryLibrary's " +
                     std::to_string(libraryId));

    PlayerData data;
    for (const std::size_t m : order) {
        if (m != kGift) {
            *Field(data, m) = r.I32(kMemberNames[m]);
            continue;
        }
        at = r.pos();
        const std::uint8_t tag = r.U8("gift");
        if (tag == kBinaryObjectString) {
            const std::size_t idAt = r.pos();
            const std::int32_t id = r.PositiveId("gift ObjectId");
            if (id == classId || id == libraryId)
                Fail(idAt, "gift ObjectId " + std::to_string(id) + " is already in use");
            data.gift = r.String("gift");
        } else if (tag == kObjectNull) {
            data.gift = std::nullopt;
        } else if (tag == kMemberReference) {
            // The serializer writes a string inline the first time it meets it,
            // and the gift is the only string in this graph, so it never
            // references one. Resolving a reference to a string defined later
            // would take a fix-up pass that no real file needs: refuse it.
            Fail(at, "gift as a MemberReference is not supported");
        } else {
            Fail(at, "gift must be a BinaryObjectString (6) or ObjectNull (10), got record type " +
                         std::to_string(tag));
        }
    }

    r.Expect(kMessageEnd, "MessageEnd");
    // The end marker must be the last byte; a valid record with anything after it is refused.
    if (!r.AtEnd()) Fail(r.pos(), "unexpected bytes after MessageEnd");
    return data;
}

// Takes the number instead of reading errno, so a caller can copy errno first and then make
// clean-up calls that may change it.
std::string Errno(int err) {
    return std::strerror(err);
}

} // namespace

std::vector<std::uint8_t> EncodePlayerData(const PlayerData& data) {
    // The decoder requires these ids to be positive and different from each other, and the class
    // id to equal the RootId.
    constexpr std::int32_t kClassId = 1, kLibraryId = 2, kGiftId = 3;
    Writer w;
    w.U8(kSerializationHeader);
    w.I32(kClassId); // RootId
    w.I32(-1);       // HeaderId
    w.I32(1);        // MajorVersion
    w.I32(0);        // MinorVersion

    w.U8(kBinaryLibrary);
    w.I32(kLibraryId);
    w.String(kLibraryName);

    w.U8(kClassWithMembersAndTypes);
    w.I32(kClassId);
    w.String(kClassName);
    w.I32(kMemberCount);
    for (const std::string_view name : kMemberNames)
        w.String(name);
    for (std::size_t m = 0; m < kMemberNames.size(); ++m)
        w.U8(m == kGift ? kBinaryTypeString : kBinaryTypePrimitive);
    // Only the six integer members have an entry here. An extra one for the gift would shift
    // everything after it.
    for (std::size_t m = 0; m < kGift; ++m)
        w.U8(kPrimitiveInt32);
    w.I32(kLibraryId);

    for (std::size_t m = 0; m < kGift; ++m)
        w.I32(*Field(data, m));
    // An empty gift and a missing one stay distinct: the first is written as a string of length 0,
    // the second as a null record.
    if (data.gift) {
        w.U8(kBinaryObjectString);
        w.I32(kGiftId);
        // The decoder refuses a gift that is not valid UTF-8, so writing the raw bytes could
        // produce a save that cannot be loaded again.
        w.String(SanitizeUtf8(*data.gift));
    } else {
        w.U8(kObjectNull);
    }
    w.U8(kMessageEnd);
    return w.Take();
}

DecodeResult DecodePlayerData(std::span<const std::uint8_t> bytes) {
    try {
        return DecodeResult::Ok(Decode(bytes));
    } catch (Malformed& m) {
        return DecodeResult::Fail(std::move(m.error));
    }
}

ReadResult ReadProgressFile(const std::string& path) {
    // Non-blocking, so a FIFO in the file's place cannot hold the game at start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return ReadResult::Fail("cannot open " + path + ": " + Errno(errno));
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file that is checked is the one that is
    // read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return ReadResult::Fail("cannot stat " + path + ": " + Errno(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::Fail(path + " is not a regular file");
    }
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 64 * 1024> chunk{};
    // A read may return less than a full chunk, so only a count of 0 means the end. An empty file
    // leaves no bytes and is then reported by the decoder as an error at byte 0.
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return ReadResult::Fail("cannot read " + path + ": " + Errno(err));
        }
        if (n == 0) break;
        // Tested before the chunk is added, so the buffer never holds more than the cap; a file of
        // exactly 16777216 bytes still passes.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
            ::close(fd);
            return ReadResult::Fail(path + " is larger than " + std::to_string(kMaxFileSize) + " bytes");
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    ::close(fd);
    DecodeResult decoded = DecodePlayerData(bytes);
    if (!decoded)
        return ReadResult::Fail(path + ": at byte " + std::to_string(decoded.error().offset) + ": " +
                                decoded.error().message);
    return ReadResult::Ok(decoded.value());
}

// The writer makes its file calls through these and reads errno right after a failure, so they
// must do nothing after the system call that could change it.
int FileOps::Open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
ssize_t FileOps::Write(int fd, const void* buf, std::size_t count) {
    return ::write(fd, buf, count);
}
int FileOps::Fsync(int fd) {
    return ::fsync(fd);
}
int FileOps::Close(int fd) {
    return ::close(fd);
}
int FileOps::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}
int FileOps::Unlink(const char* path) {
    return ::unlink(path);
}

FileOps& FileOps::System() {
    static FileOps ops;
    return ops;
}

// There are three outcomes. An empty status means the save is complete, "cannot save" means the
// new record did not take the old file's place, and "saved ... but" means it did, though the
// folder could not be synced and the rename might not survive a power cut.
WriteStatus WriteProgressFile(const std::string& path, const PlayerData& data, FileOps& ops) {
    const std::vector<std::uint8_t> bytes = EncodePlayerData(data);
    if (bytes.size() > kMaxFileSize)
        return {"cannot save " + path + ": the record would exceed " + std::to_string(kMaxFileSize) +
                " bytes"};

    const std::size_t slash = path.rfind('/');
    // Gives "." for "save", "/" for "/save" and "/a/b" for "/a/b/save". The temporary is made in
    // this same folder, because a rename cannot cross file systems.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);

    // A name of its own each time, made new: another process saving at the
    // same moment, or a link planted under a guessable name, cannot interfere.
    // The process id keeps forked copies of the generator apart.
    static std::mt19937_64 names{std::random_device{}()};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        char suffix[40];
        std::snprintf(suffix, sizeof suffix, "%d.%016llx", static_cast<int>(::getpid()),
                      static_cast<unsigned long long>(names()));
        temp = path + kTemporarySuffix + suffix;
        fd = ops.Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name already taken is worth another try; a missing folder or a full disk would
        // fail the same way each time.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int err = errno;
        return {"cannot save " + path + ": cannot create " + temp + ": " + Errno(err)};
    }

    // Everything up to the rename may fail without touching the old file.
    auto abandon = [&](const char* action) -> WriteStatus {
        // Copied first because closing and unlinking may change errno. The test on fd keeps a
        // failure after the close from closing the same number twice, when it might already belong
        // to another file.
        const int err = errno;
        if (fd >= 0) ops.Close(fd);
        ops.Unlink(temp.c_str());
        return {"cannot save " + path + ": cannot " + action + " " + temp + ": " + Errno(err)};
    };

    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ops.Write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return abandon("write to");
        // A write of 0 bytes sets no errno and makes no progress, so it is given an error of its
        // own instead of being retried without end.
        if (n == 0) {
            errno = EIO;
            return abandon("write to");
        }
        done += static_cast<std::size_t>(n);
    }
    // Has to come before the rename: otherwise a power cut could leave the final name on a file
    // whose contents never reached the disk.
    if (ops.Fsync(fd) != 0) return abandon("sync");
    const int closed = ops.Close(fd);
    fd = -1; // closed even when close reports an error
    if (closed != 0) return abandon("close");
    if (ops.Rename(temp.c_str(), path.c_str()) != 0) return abandon("rename");

    // The rename changes the folder's entries, which need a sync of their own. From here on the
    // new save is in place, so errors no longer say that saving failed.
    const int dir = ops.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir < 0) {
        const int err = errno;
        return {"saved " + path + " but cannot open its folder to sync it: " + Errno(err)};
    }
    const int synced = ops.Fsync(dir);
    const int err = errno;
    ops.Close(dir);
    // EINVAL: the file system has no directory sync; the rename is as durable as it gets.
    if (synced != 0 && err != EINVAL) return {"saved " + path + " but cannot sync its folder: " + Errno(err)};
    return {};
}

// Deletes what interrupted saves left behind: for "save" it removes names beginning with
// "save.tmp." and leaves "save" alone. It cannot tell an abandoned temporary from one being
// written, so it must not run while another process is saving. Errors are not reported; one in
// listing the folder just ends the scan.
void RemoveStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string prefix = file.filename().string() + kTemporarySuffix;
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path().empty() ? "." : file.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) == 0) ::unlink(it->path().c_str());
    }
}

// Does not wait for the lock. On success the descriptor stays open for as long as this object
// lives; otherwise it is closed, fd_ is -1 and error_ holds the reason.
FolderLock::FolderLock(const std::string& lockPath) {
    // Never through a link, and only a plain file: a folder, a FIFO or a device
    // at the name would take a lock that no other game ever sees.
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd_ < 0) {
        error_ = "cannot open " + lockPath + ": " + (errno == ELOOP ? "it is a symbolic link" : Errno(errno));
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = lockPath + " is not a regular file";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    int r;
    // A signal is the only reason to try again. A lock held elsewhere comes back at once as
    // EWOULDBLOCK and is told apart below from a real failure.
    while ((r = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r == 0) {
        state_ = State::Held;
        return;
    }
    state_ = errno == EWOULDBLOCK ? State::Busy : State::Failed;
    error_ = "cannot lock " + lockPath + ": " + Errno(errno);
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock() {
    // After a failed attempt fd_ is -1 and there is nothing to release. The lock file itself stays
    // in the folder for the next run to lock.
    if (fd_ >= 0) ::close(fd_); // the lock goes with the descriptor
}

} // namespace game
