#pragma once
#include <string>

namespace datagen {

// Writes the whole sample data set below root; false when a file could not be written.
bool WriteAll(const std::string& root);

// Writes bytes to root/rel, creating folders; false on failure.
bool Put(const std::string& root, const std::string& rel, const std::string& bytes);

}  // namespace datagen
