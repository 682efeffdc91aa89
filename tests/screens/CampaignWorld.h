#pragma once
// The test world on the campaign's screens: their factories are real, the screens of other units
// are recorded, and the switches do not fade.
#include "screens/uCampaign.h"
#include "tests/support/TestWorld.h"

namespace campaignworld {

using namespace selv;
using testworld::HaveSampleData;
using testworld::ReadFile;
using testworld::SampleData;

class World : public testworld::World {
 public:
  World() : testworld::World(testworld::TWorldSetup{.LeaveOut = {}, .ConvertPictures = true, .Seed = nullptr}) {}
  static void WritePlayer(int32_t level, uint8_t showHelp = 0) { testworld::World::WritePlayer(level, 3, showHelp); }
  bool Start(uint8_t screen, TScreenArgs args = {}, bool gl = false) {
    return StartAt(RegisterCampaignScreens, {scHelp, scGame, scMainMenu}, screen, args, gl);
  }

 private:
  testsupport::Override<bool> transitions_{ScreenTransitions, false};
};

}  // namespace campaignworld
