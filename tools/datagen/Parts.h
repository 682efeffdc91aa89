#pragma once
#include <string>

// One writer per group of data files.
namespace datagen {

// Options.txt, only where the folder has none.
bool WriteOptions(const std::string& root);
bool WriteSheets(const std::string& root);
bool WriteParticles(const std::string& root);
bool WriteCursors(const std::string& root);
bool WriteUi(const std::string& root);
bool WriteMenuBack(const std::string& root);
bool WriteFonts(const std::string& root);
bool WriteArtefacts(const std::string& root);
bool WriteScenes(const std::string& root);
bool WriteBuilderInputs(const std::string& root);
// Contact sheet of every picture written, as <root>-preview.png beside the folder.
bool WritePreview(const std::string& root);
bool WriteLevels(const std::string& root);
bool WriteTexts(const std::string& root);
bool WriteSounds(const std::string& root);
// Every level title fits the game screen in the generated GameFont; false (and why on stderr)
// when one does not.
bool CheckLevelTitles(const std::string& root);

}  // namespace datagen
