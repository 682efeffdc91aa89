#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Game paths are Windows-style ("Textures\Chips.tga" or "C:\...\Textures\x.tga" as built from Dir).
// ResolvePath turns one into a real path: '\' becomes '/', doubled separators collapse,
// a relative path or a leading separator means the data folder, and every component
// that does not exist as written is matched case-insensitively against what is on disk.
namespace selv {

std::string ResolvePath(const std::string& gamePath);
bool FileExists(const std::string& gamePath);
bool DirExists(const std::string& gamePath);
bool DeleteFileGame(const std::string& gamePath);
bool CreateDirGame(const std::string& gamePath);  // creates missing parents too
// The same; on failure why := what failed, the real path and the system's reason.
bool CreateDirGame(const std::string& gamePath, std::string& why);

// The largest file of each kind the game reads.
constexpr size_t kTextFileLimit = 4u << 20;  // texts, lists, descriptors, levels, fonts, cursors, player data
// The largest legal picture: 2048 x 2048 at 32 bits in run-length packets of one pixel (20 MB),
// with its header and colour map.
constexpr size_t kPictureFileLimit = 21u << 20;
constexpr size_t kSoundFileLimit = 64u << 20;  // a wave of about six minutes at 44.1 kHz stereo

// Reads a whole file; false when it cannot be opened or read. Opening never blocks. A file that is
// there but is not a regular file (a folder, a FIFO, a device), or holds more than limit bytes, is
// refused: false, and one log line naming it, the first time it is refused. A file that is there but
// cannot be opened or read (no permission, a failing disk) is refused too, its line naming the
// system's reason ("cannot be read: Input/output error").
[[nodiscard]] bool ReadWholeFile(const std::string& gamePath, std::string& bytes, size_t limit = kTextFileLimit);
// Reads the first n bytes of a file, checked and refused as ReadWholeFile does; false when the file is
// shorter. fileSize := its size from the file system.
[[nodiscard]] bool ReadFileHead(const std::string& gamePath, char* head, size_t n, size_t limit, uint64_t& fileSize);
// True when the file is refused as above: a read of it was (or failed), or it is there but is not a
// regular file (a reader that looked with FileExists first). Its one log line is written by then, so the
// reader's own missing-file line is left out.
bool ReadRefused(const std::string& gamePath);
// Writes a file through a temporary file of a unique name in the same folder ("Game.dat.q3Zx9a.tmp"),
// renamed over the old one; the file gets the mode a newly made file gets (0666 less the umask). The
// writer holds an exclusive flock on its temporary until the rename. A failed write removes its
// temporary file. A symbolic link (or a chain of them, up to 40) is followed: the temporary is made
// beside the file the link leads to and replaces that file, and the link stays; a dangling link
// saves to the path it names. A link to anything but a regular file (a device, a FIFO, a folder) is
// not saved through.
[[nodiscard]] bool WriteFileAtomic(const std::string& gamePath, const std::string& bytes);
// The same; on failure why := the step that failed, the real path and the system's reason
// ("cannot write \"/data/PlayerData/Game.dat.q3Zx9a.tmp\": No space left on device", "cannot create
// a temporary file for \"/data/PlayerData/Game.dat\": Permission denied").
[[nodiscard]] bool WriteFileAtomic(const std::string& gamePath, const std::string& bytes, std::string& why);
// Removes what saves of a file that were cut short (a killed process) left: the regular files named
// as WriteFileAtomic names its temporaries whose lock no process holds, beside the file and beside
// the file its links lead to. Nothing else is touched: a save in progress in another process (a copy
// whose folder shares the file through a link) keeps its temporary. The count removed.
int RemoveSaveTemporaries(const std::string& gamePath);
// The same for every file of a folder and of its subfolders down to depth levels (subfolders reached
// through a link are not entered) whose name saved accepts ("Body.tga" for "Body.tga.q3Zx9a.tmp").
int RemoveSaveTemporariesUnder(const std::string& gameFolder, int depth,
                               const std::function<bool(const std::string&)>& saved);
// Renames a file or folder; false (and nothing changed) when the new name exists already.
[[nodiscard]] bool RenameNoReplace(const std::string& fromGamePath, const std::string& toGamePath);
// Appends each line with CR LF, flushed and closed; false when the file cannot be opened or written.
[[nodiscard]] bool AppendTextLines(const std::string& gamePath, const std::vector<std::string>& lines);

// Logs one line "<who>: a UTF-8 byte-order mark stands before the first key" naming the file when
// its bytes begin with one; the readers keep it as part of the first line.
void NoteByteOrderMark(const std::string& bytes, const std::string& who, const std::string& gamePath);
// Reads a text file as lines of bytes, with a trailing CR stripped from each line; a byte-order
// mark is noted as above.
[[nodiscard]] bool ReadTextLines(const std::string& gamePath, std::vector<std::string>& lines,
                                 size_t limit = kTextFileLimit);
// The same split of bytes already read.
std::vector<std::string> SplitTextLines(const std::string& bytes);

}  // namespace selv
