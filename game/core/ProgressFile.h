#pragma once

// The progress file data.dat: one PlayerData record in the .NET Remoting
// binary format (MS-NRBF), so files move both ways between this game and the
// standard .NET binary serializer. The reader accepts only the shape of a
// PlayerData record and rejects anything else with the offset of the first
// byte it could not accept.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "game/core/PlayerData.h"

namespace game {

// Either a value or the reason there is none.
template <typename T, typename E> class Result {
  public:
    static Result Ok(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result Fail(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(state_); }
    const E& error() const { return std::get<1>(state_); }

  private:
    template <std::size_t I, typename V>
    Result(std::in_place_index_t<I> tag, V&& v) : state_(tag, std::forward<V>(v)) {}
    std::variant<T, E> state_;
};

struct DecodeError {
    std::string message;
    std::size_t offset = 0; // byte offset in the stream where decoding stopped
};

using DecodeResult = Result<PlayerData, DecodeError>;
using ReadResult = Result<PlayerData, std::string>;

// Encodes the record exactly as the .NET serializer lays it out, with our
// library name "Kestrun". A gift that is not valid UTF-8 is written with each
// bad sequence replaced by U+FFFD, as .NET does, so every file we write loads.
std::vector<std::uint8_t> EncodePlayerData(const PlayerData& data);

DecodeResult DecodePlayerData(std::span<const std::uint8_t> bytes);

// Reads and decodes the file. The error names the path and, for a malformed
// file, the byte offset.
ReadResult ReadProgressFile(const std::string& path);

// The POSIX calls a save makes. The default forwards to the system; tests
// derive from it to make one step fail.
class FileOps {
  public:
    virtual ~FileOps() = default;
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Write(int fd, const void* buf, std::size_t count);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);

    static FileOps& System();
};

struct WriteStatus {
    std::string error; // empty on success
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

// Saves atomically: writes a new temporary file "<path>.tmp.<random>" beside
// the file (never through a link), syncs it, renames it over the file and
// syncs the folder. Any failure before the rename leaves the
// previous file as it was and removes the temporary file. A failure to sync
// the folder after the rename is still reported: the new contents are in place
// but may not survive a power cut.
[[nodiscard]] WriteStatus WriteProgressFile(const std::string& path, const PlayerData& data,
                                            FileOps& ops = FileOps::System());

// Removes the temporary files that saves cut short (killed) left beside path.
// Only for the process that holds the folder's lock.
void RemoveStaleTemporaries(const std::string& path);

// An advisory lock (flock) on a file, held as long as the object lives, so two
// game processes never save into one folder.
class FolderLock {
  public:
    enum class State { Held, Busy, Failed };
    explicit FolderLock(const std::string& lockPath);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    const std::string& error() const { return error_; } // why it is not Held

  private:
    int fd_ = -1;
    State state_ = State::Failed;
    std::string error_;
};

} // namespace game
