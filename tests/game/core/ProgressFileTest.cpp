/*
 * Tests the codec that turns a PlayerData record into a .NET binary serializer stream and back,
 * and the functions that save and load that stream on disk. Streams are assembled by hand from
 * small byte helpers and Shape, a valid default stream whose parts a test can replace before
 * building it, so the expected bytes do not come from the encoder under test. Decoding is checked
 * for what it accepts and for the offset and message of what it refuses. The disk tests pass their
 * own FileOps to a save to make single system calls fail or behave oddly.
 */
#include "game/core/ProgressFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace game {

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it stays outside
// the unnamed namespace below. An absent gift prints as null and an empty one as "", since the
// format keeps the two apart.
void PrintTo(const PlayerData& d, std::ostream* os) {
    *os << "{" << d.level << ", " << d.controlType << ", " << d.highScore << ", " << d.audioEnabled << ", "
        << d.playCounts << ", " << d.versionCode << ", " << (d.gift ? "\"" + *d.gift + "\"" : "null") << "}";
}

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// --- Streams put together field by field, the way the serializer lays them out.

Bytes I32(std::int32_t v) {
    // Shifting the unsigned value gives the two's complement bytes, lowest first: 48213 is 0xBC55
    // and becomes 55 BC 00 00, while -1 becomes four FF bytes.
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
}

// LengthPrefixedString with the length's 7-bit groups spelled out by the caller
// when it is 128 or more, so the test does not share the encoder's loop.
Bytes Lps(std::string_view s, Bytes length = {}) {
    if (length.empty()) length = {static_cast<std::uint8_t>(s.size())};
    length.insert(length.end(), s.begin(), s.end());
    return length;
}

// Builds a fresh buffer, so a caller may pass a variable as a part and assign the result back to
// it, as Build does. A part written {6} is one byte of value 6, not six zero bytes, because braces
// choose the initializer-list constructor.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A member is kept in four pieces because the stream does not store them side by side: the names
// of all members come first, then their types, then the additional infos, then the values.
struct Member {
    std::string name;
    Bytes type;  // BinaryTypeEnum
    Bytes info;  // AdditionalInfo, empty for a string
    Bytes value; // the member's value as it follows the class record
};

// The gift's value is a record of its own: type byte 6, an object id, then the text. Id 3 with
// empty text gives 06 03 00 00 00 00.
Bytes GiftString(std::int32_t id, std::string_view text) {
    return Cat({{6}, I32(id), Lps(text)});
}

// By default this builds the first-launch record. Ids have to agree for the stream to be valid:
// classId with the root id in the header, classLibraryId with libraryId, and the gift's id must
// differ from both. Build checks none of this, so a test can break one rule at a time, and a test
// that wants valid other ids must change both sides.
struct Shape {
    // 17 bytes: the record type, then RootId at offset 1, HeaderId at 5, MajorVersion at 9 and
    // MinorVersion at 13.
    Bytes header = Cat({{0}, I32(1), I32(-1), I32(1), I32(0)});
    std::int32_t libraryId = 2;
    std::string libraryName = "Kestrun";
    std::int32_t classId = 1;
    std::string className = "PlayerData";
    // Kept apart from members.size() so that a test can state a count that does not match the
    // list.
    std::int32_t memberCount = 7;
    std::vector<Member> members = {
        {"level", {0}, {8}, I32(0)},          {"controlType", {0}, {8}, I32(0)},
        {"highScore", {0}, {8}, I32(0)},      {"audioEnabled", {0}, {8}, I32(1)},
        {"playCounts", {0}, {8}, I32(0)},     {"versionCode", {0}, {8}, I32(0)},
        {"gift", {1}, {}, GiftString(3, "")},
    };
    std::int32_t classLibraryId = 2;
    Bytes tail = {11};

    // Finds a member by its current name, so after a rename the old name no longer works. The
    // exception turns a typing mistake in a test into a failure instead of an edit that does
    // nothing.
    Member& operator[](std::string_view name) {
        for (Member& m : members)
            if (m.name == name) return m;
        throw std::logic_error("no member " + std::string(name));
    }

    // Writes the pieces in stream order, looping over the members once for each kind of piece. The
    // values therefore follow the order of the names, whatever that order is.
    Bytes Build() const {
        Bytes out = header;
        out = Cat({out, {12}, I32(libraryId), Lps(libraryName)});
        out = Cat({out, {5}, I32(classId), Lps(className), I32(memberCount)});
        for (const Member& m : members)
            out = Cat({out, Lps(m.name)});
        for (const Member& m : members)
            out = Cat({out, m.type});
        // The string member has no info and adds nothing here, so seven members give six bytes by
        // default.
        for (const Member& m : members)
            out = Cat({out, m.info});
        out = Cat({out, I32(classLibraryId)});
        for (const Member& m : members)
            out = Cat({out, m.value});
        return Cat({out, tail});
    }
};

// Filled by position, and six of the fields are integers, so two swapped arguments would still
// compile. Keep the order equal to that of PlayerData's fields.
PlayerData Record(int level, int controlType, int highScore, int audioEnabled, int playCounts,
                  int versionCode, std::optional<std::string> gift) {
    return PlayerData{level, controlType, highScore, audioEnabled, playCounts, versionCode, std::move(gift)};
}

// A file that cannot be opened reads as empty rather than failing, so callers need their own check
// where that matters.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream closes at the end of the function, so the bytes are written out before the caller
// opens the file again. An existing file is replaced.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// ASSERT macros need a function that returns void, so a failure is recorded with EXPECT and a
// default record is returned to let the caller go on. The message carries the decoder's text and
// offset.
PlayerData MustDecode(const Bytes& bytes) {
    const DecodeResult r = DecodePlayerData(bytes);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message + " at " + std::to_string(r.error().offset));
    return r.ok() ? r.value() : PlayerData{};
}

// --- Encoding

TEST(ProgressFileEncode, FirstLaunchRecordByteForByte) {
    // level 0, touch, high score 0, sound on, 0 plays, version 0, empty gift.
    const Bytes expected = {
        0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00,                                                                  // header
        0x0C, 0x02, 0x00, 0x00, 0x00, 0x07, 'K',  'e',  's',  't',  'r',  'u',  'n', // library 2
        0x05, 0x01, 0x00, 0x00, 0x00,                                                // class, id 1
        0x0A, 'P',  'l',  'a',  'y',  'e',  'r',  'D',  'a',  't',  'a',  0x07, 0x00, 0x00, 0x00, // 7 members
        0x05, 'l',  'e',  'v',  'e',  'l',                                                        //
        0x0B, 'c',  'o',  'n',  't',  'r',  'o',  'l',  'T',  'y',  'p',  'e',                    //
        0x09, 'h',  'i',  'g',  'h',  'S',  'c',  'o',  'r',  'e',                                //
        0x0C, 'a',  'u',  'd',  'i',  'o',  'E',  'n',  'a',  'b',  'l',  'e',  'd',              //
        0x0A, 'p',  'l',  'a',  'y',  'C',  'o',  'u',  'n',  't',  's',                          //
        0x0B, 'v',  'e',  'r',  's',  'i',  'o',  'n',  'C',  'o',  'd',  'e',                    //
        0x04, 'g',  'i',  'f',  't',                                                              //
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,                                                 // types
        0x08, 0x08, 0x08, 0x08, 0x08, 0x08,                                                       // Int32 x6
        0x02, 0x00, 0x00, 0x00,                                                                   // library 2
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                   // values
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                   //
        0x06, 0x03, 0x00, 0x00, 0x00, 0x00,                                                       // gift ""
        0x0B,                                                                                     // end
    };
    // The expected bytes above are literals and use neither Shape nor Cat, so this test still
    // catches an error that the encoder and those helpers might share.
    EXPECT_EQ(EncodePlayerData(Record(0, 0, 0, 1, 0, 0, "")), expected);
}

// Checks both directions: the encoder must give the fixed head, the listed values and the end
// byte, and the decoder must turn those bytes back into the same record.
TEST(ProgressFileEncode, TableOfRecords) {
    // Seven bits a byte, lowest group first, with the top bit set on all but the last: 200 = 72 +
    // 1 * 128 gives C8 01, and 20000 = 32 + 28 * 128 + 1 * 16384 gives A0 9C 01.
    const std::string long200(200, 'g');     // length 200 = 0xC8 0x01
    const std::string long20000(20000, 'h'); // length 20000 = 0xA0 0x9C 0x01
    struct Case {
        const char* what;
        PlayerData data;
        Bytes values; // what follows the class record
    };
    // The non-ascii gift shows why bytes are counted: its 6 code points take 3 + 2 + 1 + 4 = 10
    // bytes. The integer limits and the negative level show that the whole signed range passes
    // unchanged.
    const Case cases[] = {
        {"empty gift", Record(0, 0, 0, 1, 0, 1, ""),
         Cat({I32(0), I32(0), I32(0), I32(1), I32(0), I32(1), {6}, I32(3), {0}})},
        {"ascii gift", Record(1, 1, 48213, 0, 25, 7, "WELCOME-2024"),
         Cat({I32(1), I32(1), I32(48213), I32(0), I32(25), I32(7), {6}, I32(3), Lps("WELCOME-2024")})},
        {"non-ascii gift counts bytes", Record(-1, 5, INT32_MAX, 1, INT32_MIN, 0, "caf\u00e9 \U0001F600"),
         Cat({I32(-1),
              I32(5),
              I32(INT32_MAX),
              I32(1),
              I32(INT32_MIN),
              I32(0),
              {6},
              I32(3),
              {10, 'c', 'a', 'f', 0xC3, 0xA9, ' ', 0xF0, 0x9F, 0x98, 0x80}})},
        {"null gift", Record(1, 0, 900, 1, 6, 3, std::nullopt),
         Cat({I32(1), I32(0), I32(900), I32(1), I32(6), I32(3), {10}})},
        {"two-byte length", Record(0, 0, 0, 1, 0, 0, long200),
         Cat({I32(0), I32(0), I32(0), I32(1), I32(0), I32(0), {6}, I32(3), Lps(long200, {0xC8, 0x01})})},
        {"three-byte length", Record(0, 0, 0, 1, 0, 0, long20000),
         Cat({I32(0),
              I32(0),
              I32(0),
              I32(1),
              I32(0),
              I32(0),
              {6},
              I32(3),
              Lps(long20000, {0xA0, 0x9C, 0x01})})},
    };
    const Bytes defaultStream = Shape().Build();
    // 136 = 17 header + 13 library + 20 class start + 69 names + 7 types + 6 infos + 4 library id.
    // Nothing in the head depends on the record's values, so one head serves every case.
    const Bytes head(defaultStream.begin(), defaultStream.begin() + 136); // through the class record
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes encoded = EncodePlayerData(c.data);
        EXPECT_EQ(encoded, Cat({head, c.values, {11}}));
        EXPECT_EQ(MustDecode(encoded), c.data);
    }
}

TEST(ProgressFileEncode, InvalidUtf8GiftIsWrittenWithReplacementCharacters) {
    // Each maximal bad sequence becomes one U+FFFD, as .NET writes a lone surrogate.
    const PlayerData data = Record(0, 0, 0, 1, 0, 0,
                                   std::string("a\xFF"
                                               "b\xE6\x97"
                                               "c\xED\xA0\x80"));
    // The bad bytes give 1, 1 and 3 replacements: FF stands alone, E6 97 is a valid start cut
    // short and counts as one, and in ED A0 80 the A0 cannot follow ED, so each byte counts by
    // itself. The literal is split because b and c are hex digits and would otherwise be read into
    // the escape before them.
    const PlayerData back = MustDecode(EncodePlayerData(data));
    ASSERT_TRUE(back.gift.has_value());
    EXPECT_EQ(*back.gift, "a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFD");
}

// --- Files written by the .NET serializer (see fixtures/progress/NrbfFixtures.cs), with
// LibraryName "LegacyModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null".

TEST(ProgressFileDotNet, LoadsFilesTheSerializerWroteAndWritesTheSameLayout) {
    struct Case {
        const char* file;
        PlayerData data;
    };
    // Besides plain values these cover an absent gift, a gift long enough for a two-byte length,
    // the integer limits and a replaced surrogate, so both the reader and the writer are compared
    // with real serializer output.
    const Case cases[] = {
        {"dotnet-first-launch.dat", Record(0, 0, 0, 1, 0, 0, "")},
        {"dotnet-played.dat", Record(1, 1, 48213, 0, 25, 7, "WELCOME-2024")},
        // A stored controlType of 5 comes back as 5; reading it as tilt is the caller's business.
        {"dotnet-tilt5-unicode.dat",
         Record(0, 5, -3, 1, INT32_MAX, INT32_MIN, "caf\u00e9 \u65e5\u672c \U0001F600")},
        {"dotnet-null-gift.dat", Record(1, 0, 900, 1, 6, 3, std::nullopt)},
        {"dotnet-long-gift.dat", Record(0, 0, 0, 1, 0, 0, std::string(200, 'g'))},
        {"dotnet-lone-surrogate.dat", Record(0, 0, 0, 1, 0, 0, "a\uFFFDb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = ReadBytes(fs::path(KESTRUN_TEST_FIXTURES_DIR) / "progress" / c.file);
        // ReadBytes gives no error for a file it cannot open, so this stops the test before the
        // indexing at offset 22 below.
        ASSERT_GT(file.size(), 100u);
        EXPECT_EQ(MustDecode(file), c.data);

        // Ours differs only in the library name (one length byte plus the name at offset 22).
        Bytes ours = file;
        // Offset 22 is 17 header bytes plus the library record's type byte and 4-byte id. Reading
        // the length from a single byte works because the name in these files is 67 bytes long,
        // under the 128 where a second byte begins.
        ours.erase(ours.begin() + 22, ours.begin() + 23 + file[22]);
        const Bytes kestrun = Lps("Kestrun");
        ours.insert(ours.begin() + 22, kestrun.begin(), kestrun.end());
        EXPECT_EQ(EncodePlayerData(c.data), ours);
    }
}

// --- Decoding the shapes a reader must accept

TEST(ProgressFileDecode, AcceptsOtherIdsLibraryNamesAndMemberOrders) {
    // Root id and class id move to 7 together, and both library ids to 100, so the stream stays
    // consistent. This shows that the reader compares ids with each other and does not expect the
    // numbers our encoder writes.
    Shape otherIds;
    otherIds.header = Cat({{0}, I32(7), I32(-1), I32(1), I32(0)});
    otherIds.classId = 7;
    otherIds.libraryId = otherIds.classLibraryId = 100;
    otherIds["gift"].value = GiftString(42, "x");
    otherIds["highScore"].value = I32(123);
    EXPECT_EQ(MustDecode(otherIds.Build()), Record(0, 0, 123, 1, 0, 0, "x"));

    Shape otherLibrary;
    otherLibrary.libraryName =
        "Some.Other-Module, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null \u00e9";
    EXPECT_EQ(MustDecode(otherLibrary.Build()), Record(0, 0, 0, 1, 0, 0, ""));

    Shape emptyLibraryName;
    emptyLibraryName.libraryName = "";
    EXPECT_EQ(MustDecode(emptyLibraryName.Build()), Record(0, 0, 0, 1, 0, 0, ""));

    // The library name is never used, so any bytes will do, as for the .NET reader.
    Shape bytesLibraryName;
    // The text has a lead byte without its continuation, a byte that cannot occur in UTF-8 and an
    // encoded surrogate.
    bytesLibraryName.libraryName = "K\xC3(\xFF\xED\xA0\x80";
    EXPECT_EQ(MustDecode(bytesLibraryName.Build()), Record(0, 0, 0, 1, 0, 0, ""));

    // Gift first and the ints shuffled: the values follow the members' order.
    Shape reordered;
    // Six different numbers, so a value that landed in the wrong field would show. With the
    // default zeros most mix-ups would pass unseen.
    reordered["level"].value = I32(1);
    reordered["controlType"].value = I32(2);
    reordered["highScore"].value = I32(3);
    reordered["audioEnabled"].value = I32(4);
    reordered["playCounts"].value = I32(5);
    reordered["versionCode"].value = I32(6);
    reordered["gift"].value = {10};
    const std::vector<Member> m = reordered.members;
    // The new order is gift, versionCode, level, audioEnabled, controlType, playCounts, highScore.
    // It is built from a copy, and since a Member carries its own type, info and value, every
    // piece moves along with the name.
    reordered.members = {m[6], m[5], m[0], m[3], m[1], m[4], m[2]};
    EXPECT_EQ(MustDecode(reordered.Build()), Record(1, 2, 3, 4, 5, 6, std::nullopt));
}

TEST(ProgressFileDecode, AcceptsLengthsPaddedWithZeroGroupsAsDotNetDoes) {
    // Each string's length spelled in more bytes than it needs.
    struct Case {
        const char* what;
        // Each of these lengths is a single byte in the default shape, so replacing the byte at
        // this offset replaces the whole length.
        std::size_t at; // offset of the length byte in the default shape
        Bytes length;
    };
    // An added group of zero bits leaves the number alone: 87 00 is 7 + 0 * 128 = 7. Five bytes is
    // the longest form accepted; the rejection table has one with six. Offset 35 is the class
    // record at 30 plus its type byte and id, and 165 is the gift at 160 plus the same.
    const Case cases[] = {
        {"library name in two bytes", 22, {0x87, 0x00}},
        {"class name in five bytes", 35, {0x8A, 0x80, 0x80, 0x80, 0x00}},
        {"member name in three bytes", 50, {0x85, 0x80, 0x00}},
        {"gift in two bytes", 165, {0x80, 0x00}},
    };
    const Bytes plain = Shape().Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes padded = plain;
        padded.erase(padded.begin() + static_cast<std::ptrdiff_t>(c.at));
        // The inserted bytes shift the rest of the stream, which is harmless because it holds no
        // absolute positions.
        padded.insert(padded.begin() + static_cast<std::ptrdiff_t>(c.at), c.length.begin(), c.length.end());
        EXPECT_EQ(MustDecode(padded), Record(0, 0, 0, 1, 0, 0, ""));
    }
    // Text that is not UTF-8 is still refused where the game uses it.
    Shape badGift;
    // C3 opens a two-byte sequence and "(" cannot continue it. The same bytes pass in a library
    // name, so the check belongs to the gift and not to strings as such.
    badGift["gift"].value = GiftString(3, "K\xC3(");
    EXPECT_FALSE(DecodePlayerData(badGift.Build()).ok());
}

// --- Rejection, with the offset of the first byte that could not be accepted.
// Offsets in the default shape: library record 17, class record 30, member
// names 50, types 119, infos 126, class LibraryId 132, values 136, gift 160,
// gift length 165, MessageEnd 166.

TEST(ProgressFileDecode, RejectsMalformedStreamsNamingWhereAndWhat) {
    // The edits are lambdas without captures, which is what lets them convert to a plain function
    // pointer. The message is only a part of the expected error text, so the wording around it may
    // change.
    struct Case {
        const char* what;
        void (*edit)(Shape&);
        std::size_t offset;
        const char* message;
    };
    // Offsets name the start of the field at fault and not the end of what was read. The repeated
    // member is reported at 56 because "level" takes 6 bytes from 50, and the Int64 member at 128
    // because its info is the third from 126.
    const Case cases[] = {
        {"not a header", [](Shape& s) { s.header[0] = 1; }, 0, "SerializationHeaderRecord"},
        {"root id zero",
         [](Shape& s) {
             s.header = Cat({{0}, I32(0), I32(-1), I32(1), I32(0)});
         },
         1, "RootId"},
        {"root id negative",
         [](Shape& s) {
             s.header = Cat({{0}, I32(-4), I32(-1), I32(1), I32(0)});
         },
         1, "positive"},
        {"header id",
         [](Shape& s) {
             s.header = Cat({{0}, I32(1), I32(0), I32(1), I32(0)});
         },
         5, "HeaderId"},
        {"major version",
         [](Shape& s) {
             s.header = Cat({{0}, I32(1), I32(-1), I32(2), I32(0)});
         },
         9, "MajorVersion"},
        {"minor version",
         [](Shape& s) {
             s.header = Cat({{0}, I32(1), I32(-1), I32(1), I32(1)});
         },
         13, "MinorVersion"},
        {"library id zero", [](Shape& s) { s.libraryId = s.classLibraryId = 0; }, 18, "LibraryId"},
        {"object id not the root", [](Shape& s) { s.classId = 9; }, 31, "RootId"},
        {"object id is the library's",
         [](Shape& s) {
             // Root id and class id both become 2, so the comparison between them passes and the
             // clash with library id 2 is what remains to be refused.
             s.header = Cat({{0}, I32(2), I32(-1), I32(1), I32(0)});
             s.classId = 2;
         },
         31, "LibraryId"},
        {"another class", [](Shape& s) { s.className = "PlayerDat"; }, 35, "PlayerData"},
        {"member count", [](Shape& s) { s.memberCount = 6; }, 46, "MemberCount"},
        {"unknown member", [](Shape& s) { s["level"].name = "Level"; }, 50, "unknown member \"Level\""},
        {"member twice", [](Shape& s) { s["controlType"].name = "level"; }, 56, "twice"},
        {"int member as string",
         [](Shape& s) {
             // Type and info change together, as a string has no info byte. The stream is then
             // well formed and the refusal is about the member's type, not about data that no
             // longer lines up.
             s["level"].type = {1};
             s["level"].info = {};
         },
         119, "\"level\" has BinaryTypeEnum 1"},
        {"gift as primitive",
         [](Shape& s) {
             // The reverse of the case above: a primitive needs an info byte, so one is added. The
             // type is refused at 125, the last of the seven type bytes from 119.
             s["gift"].type = {0};
             s["gift"].info = {8};
         },
         125, "\"gift\" has BinaryTypeEnum 0"},
        {"Int64 member", [](Shape& s) { s["highScore"].info = {9}; }, 128,
         "\"highScore\" has PrimitiveTypeEnum 9"},
        {"class library id", [](Shape& s) { s.classLibraryId = 3; }, 132, "class LibraryId 3"},
        {"gift id zero", [](Shape& s) { s["gift"].value = GiftString(0, ""); }, 161, "positive"},
        {"gift id is the class's", [](Shape& s) { s["gift"].value = GiftString(1, ""); }, 161, "in use"},
        {"gift id is the library's", [](Shape& s) { s["gift"].value = GiftString(2, ""); }, 161, "in use"},
        {"gift as reference",
         [](Shape& s) {
             // A reference to an object id instead of the string itself. It is refused at the
             // record's type byte, before the id matters.
             s["gift"].value = Cat({{9}, I32(4)});
         },
         160, "MemberReference"},
        {"gift of another record",
         [](Shape& s) {
             s["gift"].value = {13, 1};
         },
         160, "record type 13"},
        {"length over 31 bits",
         [](Shape& s) {
             // Four bytes carry 28 bits, so the fifth may add only three more. 0F adds four and is
             // refused at its own offset, 165 + 4 = 169.
             s["gift"].value = Cat({{6}, I32(3), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}});
         },
         169, "31 bits"},
        {"length with a sixth byte",
         [](Shape& s) {
             // The value would be zero, yet the fifth byte still announces another one. It is
             // refused at that byte, 169, and the sixth is not needed to decide.
             s["gift"].value = Cat({{6}, I32(3), {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}});
         },
         169, "31 bits"},
        {"length past the end",
         [](Shape& s) {
             // The length says 16 while only the MessageEnd byte is left, hence "exceeds the 1".
             // The offset is that of the length, not of the text after it.
             s["gift"].value = Cat({{6}, I32(3), {0x10}});
         },
         165, "exceeds the 1"},
        {"utf-8 overlong nul", [](Shape& s) { s["gift"].value = GiftString(3, "ab\xC0\x80"); }, 168, "UTF-8"},
        {"utf-8 surrogate", [](Shape& s) { s["gift"].value = GiftString(3, "\xED\xA0\x80"); }, 166, "UTF-8"},
        {"utf-8 above U+10FFFF", [](Shape& s) { s["gift"].value = GiftString(3, "\xF4\x90\x80\x80"); }, 166,
         "UTF-8"},
        {"utf-8 cut short", [](Shape& s) { s["gift"].value = GiftString(3, "x\xE6\x97"); }, 167, "UTF-8"},
        {"utf-8 lone continuation", [](Shape& s) { s["gift"].value = GiftString(3, "\x80"); }, 166, "UTF-8"},
        {"no MessageEnd", [](Shape& s) { s.tail = {}; }, 166, "end of data reading MessageEnd"},
        {"another record at the end", [](Shape& s) { s.tail = {12}; }, 166, "MessageEnd"},
        {"bytes after MessageEnd",
         [](Shape& s) {
             s.tail = {11, 0};
         },
         167, "after MessageEnd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh shape for each case, so one edit cannot leak into the next.
        Shape shape;
        c.edit(shape);
        const DecodeResult r = DecodePlayerData(shape.Build());
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().offset, c.offset) << r.error().message;
        // The offset alone could match by chance through a different check, so the text has to
        // name the right rule too.
        EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().message;
    }
}

// Cuts the stream at every length from 0 to one byte short, for a record with a gift and one
// without, as the two end in different records. The offset may equal the prefix length, which
// means that the data ran out there.
TEST(ProgressFileDecode, RejectsEveryTruncation) {
    for (const PlayerData& data :
         {Record(1, 1, 500, 1, 3, 0, "gift \u00e9"), Record(0, 0, 0, 1, 0, 0, std::nullopt)}) {
        const Bytes full = EncodePlayerData(data);
        for (std::size_t n = 0; n < full.size(); ++n) {
            const DecodeResult r = DecodePlayerData(std::span(full.data(), n));
            ASSERT_FALSE(r.ok()) << "prefix of " << n;
            EXPECT_LE(r.error().offset, n) << r.error().message;
            EXPECT_FALSE(r.error().message.empty());
        }
    }
}

TEST(ProgressFileDecode, FlippingAnyStructuralByteIsRejected) {
    // Top bit flipped in each byte in turn. Only the six values, the low
    // bytes of the gift's ObjectId (another unique positive id) and the
    // library's name (never used) may change.
    const PlayerData data = Record(1, 0, 777, 1, 4, 2, "abc");
    const Bytes good = EncodePlayerData(data);
    for (std::size_t i = 0; i < good.size(); ++i) {
        SCOPED_TRACE("byte " + std::to_string(i));
        Bytes bad = good;
        // The flip changes each kind of byte beyond what is allowed: a length of 3 becomes 83 and
        // asks for another byte, and an ASCII letter stops being valid UTF-8 by itself.
        bad[i] ^= 0x80;
        const DecodeResult r = DecodePlayerData(bad);
        // The values fill 136..159, six integers of 4 bytes, and any bit pattern is a legal
        // integer. The record must decode but differ from the original.
        if (i >= 136 && i < 160) {
            ASSERT_TRUE(r.ok()) << r.error().message;
            EXPECT_NE(r.value(), data);
        } else if ((i >= 161 && i < 164) || (i >= 23 && i < 30)) {
            // Byte 164 is left out of the gift's id because it holds the sign: 3 with that bit set
            // is negative and refused. In byte 161 the flip gives 131, still positive and unused.
            // Byte 22 is the library name's length and is refused as well.
            ASSERT_TRUE(r.ok()) << r.error().message;
            EXPECT_EQ(r.value(), data);
        } else {
            ASSERT_FALSE(r.ok());
            // Strictly less than the size, unlike in the truncation test: no byte is missing here,
            // so the error has to point at a byte that exists.
            EXPECT_LT(r.error().offset, bad.size());
        }
    }
}

// Each seed must be exactly what the encoder writes for the record it holds, so a stream with
// another library name or padded lengths does not belong in this folder. A change to the encoding
// means that the seeds have to be made again.
TEST(ProgressFileDecode, FuzzSeedsAreOurOwnEncoding) {
    const fs::path corpus = fs::path(KESTRUN_TEST_FIXTURES_DIR) / "../fuzz/corpus/progress";
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().string());
        const Bytes bytes = ReadBytes(entry.path());
        EXPECT_EQ(EncodePlayerData(MustDecode(bytes)), bytes);
        ++seeds;
    }
    // An empty folder would pass the loop without testing anything.
    EXPECT_GT(seeds, 0);
}

// --- Files on disk

class ProgressFileOnDisk : public ::testing::Test {
  protected:
    void SetUp() override { path_ = (dir_ / "data.dat").string(); }

    // Directory order is unspecified, so compare the result directly only when at most one name is
    // expected; sort it otherwise.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        return names;
    }

    // Declared first because dir_ is initialised from it, and members are initialised in order of
    // declaration. The folder lasts as long as the fixture.
    testsupport::TempFolder tmp_;
    fs::path dir_ = tmp_.path;
    std::string path_;
};

TEST_F(ProgressFileOnDisk, SavesAndLoadsLeavingOnlyTheFile) {
    const PlayerData first = Record(0, 0, 0, 1, 0, 0, "");
    const PlayerData second = Record(1, 1, 9000, 0, 6, 3, std::nullopt);
    ASSERT_TRUE(WriteProgressFile(path_, first).ok());
    // The second save has to replace an existing file, not just create one, and the listing at the
    // end shows that no temporary file stays behind.
    ASSERT_TRUE(WriteProgressFile(path_, second).ok());
    const ReadResult r = ReadProgressFile(path_);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), second);
    EXPECT_EQ(ReadBytes(path_), EncodePlayerData(second));
    EXPECT_EQ(Entries(), std::vector<std::string>{"data.dat"});
}

TEST_F(ProgressFileOnDisk, ReadErrorsNameTheFileAndOffset) {
    const ReadResult missing = ReadProgressFile(path_);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find(path_), std::string::npos) << missing.error();

    WriteBytes(path_, {});
    const ReadResult empty = ReadProgressFile(path_);
    ASSERT_FALSE(empty.ok());
    EXPECT_NE(empty.error().find("at byte 0"), std::string::npos) << empty.error();

    Bytes cut = EncodePlayerData(PlayerData{});
    // The values start at 136, so 140 bytes hold the first integer and nothing of the second. The
    // error is expected at 140, where the next read finds no data.
    cut.resize(140); // inside the member values
    WriteBytes(path_, cut);
    const ReadResult truncated = ReadProgressFile(path_);
    ASSERT_FALSE(truncated.ok());
    EXPECT_NE(truncated.error().find(path_ + ": at byte 140: "), std::string::npos) << truncated.error();
    EXPECT_NE(truncated.error().find("end of data"), std::string::npos) << truncated.error();
}

// Makes one step of a save fail the way the system would.
class FailingOps : public FileOps {
  public:
    // Each value names the one call that fails; the other calls go to the real FileOps, so the
    // save runs normally up to that point.
    enum class Step { Create, Write, WriteMidway, Fsync, Close, Rename };
    explicit FailingOps(Step step) : step_(step) {}

    int Open(const char* path, int flags, mode_t mode) override {
        if (step_ == Step::Create) return Fail(EACCES);
        return FileOps::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* buf, std::size_t count) override {
        if (step_ == Step::Write) return Fail(ENOSPC);
        // The first call really writes half of the data and reports the short count; the next call
        // fails. This leaves a partly written file, the case in which a save that wrote straight
        // to the target would lose the old record.
        if (step_ == Step::WriteMidway) {
            if (written_ > 0) return Fail(ENOSPC);
            written_ = FileOps::Write(fd, buf, count / 2);
            return written_;
        }
        return FileOps::Write(fd, buf, count);
    }
    int Fsync(int fd) override { return step_ == Step::Fsync ? Fail(EIO) : FileOps::Fsync(fd); }
    int Close(int fd) override {
        // The descriptor is really closed before an error is reported, so the test does not leak
        // it. Only the first close fails; closes_ is not counted for other steps, because the &&
        // stops before it.
        const int r = FileOps::Close(fd);
        return step_ == Step::Close && closes_++ == 0 ? Fail(EIO) : r;
    }
    int Rename(const char* from, const char* to) override {
        // The real rename is skipped on failure, so both files are left as they were.
        return step_ == Step::Rename ? Fail(EXDEV) : FileOps::Rename(from, to);
    }

  private:
    // Follows the convention of the system calls being replaced: return -1 and leave the reason in
    // errno, from which the error text is expected to be made.
    static int Fail(int err) {
        errno = err;
        return -1;
    }
    Step step_;
    ssize_t written_ = 0;
    int closes_ = 0;
};

// For each failing step the save must report the path and the system's reason, leave the earlier
// record readable and leave no temporary file behind.
TEST_F(ProgressFileOnDisk, FailedSaveKeepsThePreviousFile) {
    const PlayerData old = Record(1, 1, 4200, 1, 9, 0, "keep me");
    const PlayerData next = Record(0, 0, 9999, 0, 10, 0, "lost");
    struct Case {
        FailingOps::Step step;
        // Has to match the errno that FailingOps sets for the step, as the test looks for its
        // strerror text.
        int err;
    };
    const Case cases[] = {
        {FailingOps::Step::Create, EACCES},      {FailingOps::Step::Write, ENOSPC},
        {FailingOps::Step::WriteMidway, ENOSPC}, {FailingOps::Step::Fsync, EIO},
        {FailingOps::Step::Close, EIO},          {FailingOps::Step::Rename, EXDEV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        // Written again with the real operations in every round, so each case starts from the same
        // file and does not depend on the one before.
        ASSERT_TRUE(WriteProgressFile(path_, old).ok());
        FailingOps ops(c.step);
        const WriteStatus status = WriteProgressFile(path_, next, ops);
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.error.find(path_), std::string::npos) << status.error;
        EXPECT_NE(status.error.find(std::strerror(c.err)), std::string::npos) << status.error;
        const ReadResult r = ReadProgressFile(path_);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r.value(), old);
        EXPECT_EQ(Entries(), std::vector<std::string>{"data.dat"});
    }
}

TEST_F(ProgressFileOnDisk, ShortWritesAreCompleted) {
    // A write may legally take fewer bytes than asked for. Taking one at a time forces the save to
    // loop and to advance its position correctly for each byte. The override may be private, since
    // it is called through FileOps.
    class OneByteAtATime : public FileOps {
        ssize_t Write(int fd, const void* buf, std::size_t count) override {
            return FileOps::Write(fd, buf, count > 0 ? 1 : 0);
        }
    } ops;
    const PlayerData data = Record(1, 0, 31337, 1, 2, 0, "slow");
    ASSERT_TRUE(WriteProgressFile(path_, data, ops).ok());
    EXPECT_EQ(ReadBytes(path_), EncodePlayerData(data));
}

TEST_F(ProgressFileOnDisk, ASaveNeverWritesThroughAPlantedLink) {
    // Links planted at the old fixed temporary name and, just in time, at the
    // very name the save picks.
    class PlantsALink : public FileOps {
      public:
        explicit PlantsALink(fs::path target) : target_(std::move(target)) {}
        int Open(const char* path, int flags, mode_t mode) override {
            // Acts on the first creating open only. The link is then in place before the real open
            // runs, and any later attempt by the save meets no new one.
            if ((flags & O_CREAT) && !planted_) {
                planted_ = true;
                fs::create_symlink(target_, path);
            }
            return FileOps::Open(path, flags, mode);
        }

      private:
        fs::path target_;
        bool planted_ = false;
    };
    const fs::path victim = dir_ / "victim";
    WriteBytes(victim, {'k', 'e', 'e', 'p'});
    // The first link is there before the save starts; the second appears during it. Both lead to
    // the victim, so following either would change its content.
    fs::create_symlink(victim, path_ + ".tmp");
    PlantsALink ops(victim);
    const PlayerData data = Record(1, 0, 4242, 1, 3, 0, "mine");
    ASSERT_TRUE(WriteProgressFile(path_, data, ops).ok());
    EXPECT_EQ(ReadBytes(victim), (Bytes{'k', 'e', 'e', 'p'}));
    // Had the link itself been moved into place, reading through it could still look right, so the
    // path must be a file of its own.
    EXPECT_FALSE(fs::is_symlink(path_));
    EXPECT_EQ(ReadBytes(path_), EncodePlayerData(data));
}

TEST_F(ProgressFileOnDisk, SaveIntoAMissingFolderFails) {
    const WriteStatus status = WriteProgressFile((dir_ / "nope" / "data.dat").string(), PlayerData{});
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error.find("cannot create"), std::string::npos) << status.error;
    // The empty listing shows that the save did not create the parent folder by itself.
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}

} // namespace
} // namespace game
