#pragma once
#include <string>

// One writer per group of data files.
namespace datagen {

bool WriteOptions(const std::string& root);

}  // namespace datagen
