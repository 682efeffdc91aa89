/*
 * Runs the generators one after another on the same root and holds the function that puts bytes on
 * disk. Each call stands left of "&& ok", so a failure is remembered while the later generators
 * still run.
 */
#include "tools/datagen/Datagen.h"

#include <filesystem>
#include <fstream>

#include "tools/datagen/Parts.h"

namespace datagen {

bool Put(const std::string& root, const std::string& rel, const std::string& bytes) {
  std::filesystem::path p = std::filesystem::path(root) / rel;
  // With an error code a failure here does not throw; a folder that is missing shows when the open
  // fails.
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

bool WriteAll(const std::string& root) {
  bool ok = true;
  ok = WriteOptions(root) && ok;
  ok = WriteSheets(root) && ok;
  ok = WriteParticles(root) && ok;
  ok = WriteCursors(root) && ok;
  ok = WriteUi(root) && ok;
  ok = WriteMenuBack(root) && ok;
  ok = WriteFonts(root) && ok;
  ok = WriteArtefacts(root) && ok;
  ok = WriteScenes(root) && ok;
  ok = WriteBuilderInputs(root) && ok;
  ok = WriteLevels(root) && ok;
  ok = WriteTexts(root) && ok;
  ok = WriteSounds(root) && ok;
  ok = CheckLevelTitles(root) && ok;
  return ok;
}

}  // namespace datagen
