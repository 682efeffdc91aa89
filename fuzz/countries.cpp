// The country catalogue, then every level number through it.
#include "core/uOptions.h"
#include "fuzz/FuzzSupport.h"
#include "game/uCountries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::WriteFile("Levels/Countries.txt", data, size);
  selv::ClearCountries();
  // The result is ignored on purpose: the lookups below must also cope with a catalogue that
  // failed to load.
  selv::LoadCountries();
  // Runs from below the first level to two past the campaign's last, so out-of-range numbers are
  // tried too.
  for (int32_t level = -1; level <= selv::kCampaignLevels + 2; ++level) {
    std::string country, town;
    selv::LevelFileName(level);
    selv::IsLastLevelOfCountry(level);
    selv::GetLevelPlaceNames(level, country, town, nullptr);
  }
  for (int32_t c = 0; c <= selv::kMaxCountries + 1; ++c) selv::FirstLevelOfCountry(c), selv::ArtsDir(c);
  fuzzsupport::EndInput();
  return 0;
}
