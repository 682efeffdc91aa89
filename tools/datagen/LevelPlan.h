#pragma once
#include <cstdint>

// The campaign of the sample data set: countries (also the folder names of their levels and
// art), level counts, and the art pieces each level holds. Level k of a country holds the
// pieces FirstPiece .. FirstPiece + PieceCount - 1, continuing the run of the level before it.
namespace datagen {

constexpr int kPlanCountries = 8;
extern const char* const kPlanCountryNames[kPlanCountries];
extern const int kPlanLevelCounts[kPlanCountries];

// country 1..8, index 1..LevelCount
int PlanPieceCount(int country, int index);
int PlanFirstPiece(int country, int index);
// All pieces of a country's artefact.
int PlanCountryPieces(int country);

}  // namespace datagen
