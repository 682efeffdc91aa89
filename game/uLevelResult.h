#pragma once
#include <cstdint>

#include "core/uMaster.h"

// The bookkeeping of a level's result on the game screen: the running level stored in the current
// player's record, the result booked into the record and the statistics at the end, and the save
// when the program closes with the screen up.
namespace selv {

class TBonusPanel;
class TBonusXXMaster;
class THeartMaster;
class TNet;
class TScores;
class TTimer;

enum TGameResult : uint8_t { ResultNone = 0, ResultWin = 1, ResultLose = 2, ResultGameOver = 3, ResultRestart = 4 };

// The artefact picture as the screen sees it: the pieces of the level, which of them sit in the
// picture, and their slices on the board.
class TArtPieces : public TMaster {
 public:
  virtual int32_t PieceCount() const = 0;
  virtual int32_t PiecesLeft() const = 0;
  virtual bool Placed(int32_t piece) const = 0;
  virtual void HidePieces() {}
  virtual void ShowPieces() {}
  virtual void RevealSlice(int32_t /*piece*/) {}
  virtual void MoveSlice(int32_t /*piece*/, float /*x*/, float /*y*/, float /*alpha*/) {}
  virtual void HideSlice(int32_t /*piece*/) {}
};

// What the bookkeeping reads and books: the screen's game objects, read as they stand at each
// call (the screen makes them after the bookkeeping), and its result and tally.
struct TLevelParts {
  TTimer* const& Timer;
  TScores* const& Score;
  TBonusPanel* const& Tools;
  THeartMaster* const& Hearts;
  TBonusXXMaster* const& Multipliers;
  TNet* const& Board;
  TArtPieces* const& Art;
  uint8_t& GameResult;  // a TGameResult
  int32_t& TallyScore;
  int32_t& TallyAdded;
};

class TLevelResult {
 public:
  explicit TLevelResult(const TLevelParts& parts);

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

  TLevelParts parts_;
  bool booked_ = false;
  bool tallyStarted_ = false;
  bool hiScoreAdded_ = false;
};

}  // namespace selv
