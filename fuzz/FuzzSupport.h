#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Shared set-up of the fuzz targets: a private data folder as the working directory, message
// boxes answered silently, a debug viewer that swallows every message, the log kept small.
namespace fuzzsupport {

// Once per process: makes the data folder and points the game's paths at it. Every target calls
// it first thing in LLVMFuzzerTestOneInput.
void Init();
// The data folder (real path).
const std::string& Folder();
// Writes bytes to a path relative to the data folder, creating its folders.
void WriteFile(const std::string& rel, const uint8_t* data, size_t size);
void WriteFile(const std::string& rel, const std::string& bytes);
void RemoveFile(const std::string& rel);
// The input as a string.
inline std::string Bytes(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }
// Ends an input: drops a log that has grown past a few megabytes.
void EndInput();

// A memory graphics device as the current Device, 32-bit textures (made once).
void UseMemoryDevice();

}  // namespace fuzzsupport
