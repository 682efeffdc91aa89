#pragma once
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

// Reads a whole file; false when it cannot be opened.
[[nodiscard]] bool ReadWholeFile(const std::string& gamePath, std::string& bytes);
// Writes a file through a temporary file in the same folder renamed over the old one.
[[nodiscard]] bool WriteFileAtomic(const std::string& gamePath, const std::string& bytes);
// Renames a file or folder; false (and nothing changed) when the new name exists already.
[[nodiscard]] bool RenameNoReplace(const std::string& fromGamePath, const std::string& toGamePath);
// Appends each line with CR LF, flushed and closed; false when the file cannot be opened or written.
[[nodiscard]] bool AppendTextLines(const std::string& gamePath, const std::vector<std::string>& lines);

// Reads a text file as lines of bytes, with a trailing CR stripped from each line.
[[nodiscard]] bool ReadTextLines(const std::string& gamePath, std::vector<std::string>& lines);
// The same split of bytes already read.
std::vector<std::string> SplitTextLines(const std::string& bytes);

}  // namespace selv
