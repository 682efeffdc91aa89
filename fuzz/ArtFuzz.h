#pragma once
#include "fuzz/FuzzSupport.h"
#include "game/uCountries.h"

// A catalogue of one country "Fuzz" (country 1) whose art folder the artefact targets write into.
namespace artfuzz {

inline void UseCountry() {
  static bool done = [] {
    fuzzsupport::WriteFile("Levels/Countries.txt", "CountryCount 1\r\nCountryNames Fuzz\r\nLevelCount 1\r\n");
    return selv::LoadCountries();
  }();
  (void)done;
}

}  // namespace artfuzz
