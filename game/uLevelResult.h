#pragma once

// The bookkeeping of a level's result on the game screen: the running level stored in the current
// player's record, the result booked into the record and the statistics at the end, and the save
// when the program closes with the screen up.
namespace selv {

class TW_Game;

class TLevelResult {
 public:
  explicit TLevelResult(TW_Game& game);

  // Stores the running level in the current player's record.
  void StoreRunningLevel();
  // The program ends with the screen up: a level in play (the board not frozen) is stored; a
  // result already booked is carried into the record as the leave state would book it.
  // leaveEnded: the leave state has ended, which inserted a game over's high-score row.
  void SaveRunningLevel(bool leaveEnded);
  // Books the result into the record and the statistics; the first call books, later ones do
  // nothing.
  void Book();
  // The tally starts from the current score.
  void StartTally();
  // The time bonus that the tally has not yet added (all of it before the tally starts).
  void AddRestOfTimeBonus();

 private:
  // The angry chip's win is on its way: its flight, or the picture's shake and fly-off.
  bool AngryWinPending() const;
  // Tools and money bags still in the air land at once.
  void LandFlightsInAir();

  TW_Game& game_;
  bool booked_ = false;
  bool tallyStarted_ = false;
  bool hiScoreAdded_ = false;
};

}  // namespace selv
