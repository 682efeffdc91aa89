// The language tables: "Texts\Language.txt" and "Texts\TextResourses.txt" (English texts, CR LF lines).
#include <string>
#include <vector>

#include "tools/datagen/Datagen.h"
#include "tools/datagen/Parts.h"

namespace datagen {

namespace {

// Holds the game's English texts as a table in the code and writes them out as a keyed text file.
// Entries supplies the table, TextTableSource turns it into one string in table order, and
// WriteTexts passes that string to Put along with a small file naming the language code. The
// formatter copies keys and texts as they stand, without checking or escaping them, so whatever
// the file format demands must already hold in the table.
struct Entry {
  // Written directly after "$$>" with its spelling and case unchanged. Both "TEXT_" and "Text_"
  // prefixes occur, even among the IntHelp keys, so making them uniform would change the keys in
  // the file. Nothing here detects a key entered twice; both entries would be written.
  const char* key;
  // Each element becomes one quoted line, so the line breaks are chosen here and not by the
  // formatter. An entry needs at least one element: with an empty list no "Eng:" line would be
  // written, only the key and the end mark. The pointers refer to string literals, which live as
  // long as the program, so copying or keeping an Entry needs no care about ownership.
  std::vector<const char*> lines;  // the text's lines; the first follows "Eng:"
};

// The texts are one table: its size is its content.
// NOLINTNEXTLINE(readability-function-size)
const std::vector<Entry>& Entries() {
  // Built once, on the first call, and shared by reference afterwards. The same wording can stand
  // under several keys: "Egypt" belongs to TEXT_CountryName_Egypt, TEXT_MAP_CountryName_03 and
  // TEXT_MAP_CountryName_04, so renaming a country means changing each of them. The eight map
  // names are also repeated in Titles.cpp as kShownCountryNames, which is what the title width
  // check measures; a change made only here would leave that check working with the old name.
  static const std::vector<Entry> e = {
      // Buttons and short captions.
      {"TEXT_Ok", {"Ok"}},
      {"TEXT_Cancel", {"Cancel"}},
      {"TEXT_Yes", {"Yes"}},
      {"TEXT_No", {"No"}},
      {"TEXT_Continue", {"Continue"}},
      {"TEXT_NewGame", {"New game"}},
      {"TEXT_NewPlayer", {"New player"}},
      {"TEXT_Delete", {"Delete"}},
      {"TEXT_Rename", {"Rename"}},
      {"TEXT_Exit", {"Exit"}},
      {"TEXT_Menu", {"Menu"}},
      {"TEXT_MainMenu", {"Main menu"}},
      {"TEXT_Next", {"Next"}},
      {"TEXT_Skip", {"Skip"}},
      {"TEXT_Start", {"Start"}},
      {"TEXT_Restart", {"Restart"}},
      {"TEXT_Resume", {"Resume"}},
      {"TEXT_Options", {"Options"}},
      {"TEXT_HiScores", {"High scores"}},
      {"TEXT_About", {"About"}},
      {"TEXT_Nobody", {"Nobody"}},
      {"TEXT_CheckBox_DoNotShowThisMessageAgain", {"Do not show this again"}},
      {"TEXT_CheckBox_DragNDrop", {"Drag and drop chips"}},
      {"TEXT_CheckBox_Fullscren", {"Full screen"}},
      {"TEXT_CheckBox_ShowHelp", {"Show instructions"}},
      {"TEXT_TrackBar_Music", {"Music"}},
      {"TEXT_TrackBar_Sound", {"Sound"}},
      {"TEXT_WelcomeToTheKorvelin", {"Welcome to Korvelin,"}},
      {"TEXT_IfThisIsNotYouClickHere", {"If this is not you, click here"}},

      // Window titles and dialog lines.
      {"TEXT_Title_ATTENTION", {"ATTENTION"}},
      {"TEXT_Title_Artefacts", {"Artefacts"}},
      {"TEXT_Title_EXITGAME", {"EXIT GAME"}},
      {"TEXT_Title_EXITPROGRAM", {"EXIT PROGRAM"}},
      {"TEXT_Title_HiScores", {"High scores"}},
      {"TEXT_Title_History", {"Chronicle"}},
      {"TEXT_Title_INVALIDNAME", {"INVALID NAME"}},
      {"TEXT_Title_Instructions", {"Instructions"}},
      {"TEXT_Title_MENU", {"MENU"}},
      {"TEXT_Title_NEWGAME", {"NEW GAME"}},
      {"TEXT_Title_OPTIONS", {"OPTIONS"}},
      {"TEXT_Title_PLAYER", {"PLAYER"}},
      {"TEXT_Title_RESTART", {"RESTART"}},
      {"TEXT_Title_YOURNAME", {"YOUR NAME"}},
      {"TEXT_Subtitle_ContinueOldGame", {"Continue your campaign", "or start a new one?"}},
      {"TEXT_Subtitle_DeleteAllProgress", {"All progress of this player", "will be lost."}},
      {"TEXT_Subtitle_DeleteOldPlayer", {"Four players already exist.", "Delete one of them first."}},
      {"TEXT_Subtitle_EnterCorrectName", {"Please enter a name."}},
      {"TEXT_Subtitle_EnterYourName", {"Enter your name"}},
      {"TEXT_Subtitle_ExitProgram", {"Do you really want to quit?"}},
      {"TEXT_Subtitle_LoseAndRestart", {"You will lose a life.", "Restart the level?"}},
      {"TEXT_Subtitle_ReallyDeletePlayer", {"Really delete the player"}},
      {"TEXT_Subtitle_SaveAndExit", {"The level will be saved.", "Leave the game?"}},
      {"TEXT_Subtitle_SelectAPlayer", {"Select a player"}},
      {"TEXT_CannotSaveProgress", {"Your progress could not be saved."}},

      // High-score table.
      {"TEXT_HISCORES_N", {"N"}},
      {"TEXT_HISCORES_Player", {"Player"}},
      {"TEXT_HISCORES_Country", {"Country"}},
      {"TEXT_HISCORES_Town", {"Town"}},
      {"TEXT_HISCORES_Score", {"Score"}},

      // Countries.
      {"TEXT_CountryName_None", {"-"}},
      {"TEXT_CountryName_Greece", {"Greece"}},
      {"TEXT_CountryName_Babylon", {"Babylon"}},
      {"TEXT_CountryName_Egypt", {"Egypt"}},
      {"TEXT_CountryName_Rome", {"Rome"}},
      {"TEXT_CountryName_Carthage", {"Carthage"}},
      {"TEXT_CountryName_Korvelin", {"Korvelin"}},

      // Game screen labels.
      {"TEXT_MainLabel_Level", {"Level"}},
      {"TEXT_MainLabel_LivesLeft", {"lives left"}},
      {"TEXT_MainLabel_LastLife", {"Last life"}},
      {"TEXT_MainLabel_AngryChip", {"The angry chip", "ends the level!"}},
      {"TEXT_MainLabel_Congratulations_Bad", {"Level complete"}},
      {"TEXT_MainLabel_Congratulations_Ok", {"Well done"}},
      {"TEXT_MainLabel_Congratulations_Norm", {"Very good"}},
      {"TEXT_MainLabel_Congratulations_Good", {"Excellent"}},
      {"TEXT_MainLabel_Congratulations_Best", {"Magnificent!"}},
      {"TEXT_MainLabel_GameOver", {"Game over"}},
      {"TEXT_MainLabel_Restart", {"Restart"}},
      {"TEXT_MainLabel_YouLoseTheGame", {"Time is up"}},

      // Statistics panel.
      {"TEXT_Stats_Success", {"Level complete"}},
      {"TEXT_Stats_GameOver", {"Game over"}},
      {"TEXT_Stats_Chips", {"Chips"}},
      {"TEXT_Stats_Chains", {"Chains"}},
      {"TEXT_Stats_MaxChain", {"Longest chain"}},
      {"TEXT_Stats_Slices", {"Art pieces"}},
      {"TEXT_Stats_Bonuses", {"Bonuses"}},
      {"TEXT_Stats_BonusLives", {"Bonus lives"}},
      {"TEXT_Stats_YourTime", {"Your time"}},
      {"TEXT_Stats_TimeBonus", {"Time bonus"}},
      {"TEXT_Stats_YourScore", {"Your score"}},
      {"TEXT_Stats_TotalChips", {"Total chips"}},
      {"TEXT_Stats_TotalChains", {"Total chains"}},
      {"TEXT_Stats_TotalSlices", {"Total art pieces"}},
      {"TEXT_Stats_TotalBonuses", {"Total bonuses"}},
      {"TEXT_Stats_TotalLives", {"Total lives"}},
      {"TEXT_Stats_TotalTime", {"Total time"}},
      {"TEXT_Stats_TotalScore", {"Total score"}},

      // In-game hints.
      {"Text_IntHelp_TwoHor", {"Swap two neighbouring chips", "to line up three of a colour."}},
      {"Text_IntHelp_Error", {"These chips make no line.", "Try another swap."}},
      {"Text_IntHelp_LowTime", {"Hurry up!", "The time is running out."}},
      {"Text_IntHelp_WhatIsArtSlices", {"This is a piece of the artefact.", "Bring it down and out of the board."}},
      {"Text_IntHelp_NeedToDrop2Slice", {"One more piece to go!", "Clear the chips below it."}},
      {"Text_IntHelp_WallShowed", {"Walls do not move.", "Chips fall past them."}},
      {"Text_IntHelp_Lock1Showed", {"A locked chip cannot be swapped.", "Match it once to free it."}},
      {"Text_IntHelp_Lock2Showed", {"A double lock needs", "two matches to open."}},
      {"Text_IntHelp_Bonus1", {"A hammer! Bring it down", "to smash any chip later."}},
      {"Text_IntHelp_Bonus2", {"A sap! Bring it down", "to blow up a whole row."}},
      {"Text_IntHelp_Bonus3", {"A clock! Bring it down", "to win more time."}},
      {"Text_IntHelp_Bonus4", {"A magic lamp! Bring it down", "to change the chips' colours."}},
      {"Text_IntHelp_Bonus5", {"Money! Bring it down", "for extra points."}},
      {"Text_IntHelp_Bonus6", {"A score doubler!", "Bring it down to use it."}},
      {"Text_IntHelp_Bonus7", {"A score tripler!", "Bring it down to use it."}},
      {"Text_IntHelp_Bonus8", {"The angry chip!", "Bring it down to end the level."}},
      {"TEXT_IntHelp_VisBonus1", {"Click the hammer,", "then the chip to smash."}},
      {"TEXT_IntHelp_VisBonus2", {"Click the sap,", "then a chip of the row."}},
      {"TEXT_IntHelp_VisBonus3", {"Click the clock", "for more time."}},
      {"TEXT_IntHelp_VisBonus4", {"Click the lamp", "to change the colours."}},
      {"Text_IntHelp_BonusX2", {"Your points count double", "for a while."}},
      {"Text_IntHelp_BonusX3", {"Your points count triple", "for a while."}},

      // Instructions pages.
      // Two lines each: the text stands 30 px above the page's bottom edge, under the page's cover.
      {"TEXT_Help_Win1", {"Swap neighbouring chips", "to line up three of a colour."}},
      {"TEXT_Help_Win2", {"Lines vanish, the chips above", "fall and new ones come in."}},
      {"TEXT_Help_Win3", {"Bring every artefact piece", "out of the board in time."}},
      {"TEXT_Help_Win4", {"Collect the bonuses: they", "help you when it gets hard."}},

      // Map captions (countries 01..08).
      {"TEXT_MAP_CountryName_01", {"Greece"}},
      {"TEXT_MAP_CountryName_02", {"Babylon"}},
      {"TEXT_MAP_CountryName_03", {"Egypt"}},
      {"TEXT_MAP_CountryName_04", {"Egypt"}},
      {"TEXT_MAP_CountryName_05", {"Rome"}},
      {"TEXT_MAP_CountryName_06", {"Carthage"}},
      {"TEXT_MAP_CountryName_07", {"Korvelin"}},
      {"TEXT_MAP_CountryName_08", {"Korvelin"}},
      {"TEXT_MAP_Subtitle_01", {"The land of the olive groves"}},
      {"TEXT_MAP_Subtitle_02", {"The city of the hanging gardens"}},
      {"TEXT_MAP_Subtitle_03", {"The lower kingdom of the river"}},
      {"TEXT_MAP_Subtitle_04", {"The upper kingdom of the river"}},
      {"TEXT_MAP_Subtitle_05", {"The city of seven hills"}},
      {"TEXT_MAP_Subtitle_06", {"The harbour of the merchants"}},
      {"TEXT_MAP_Subtitle_07", {"The coast of the lost island"}},
      {"TEXT_MAP_Subtitle_08", {"The heart of the lost island"}},

      // Artefacts gallery.
      {"TEXT_MAP_ArtTitle_01", {"The painted amphora"}},
      {"TEXT_MAP_ArtTitle_02", {"The lion tile"}},
      {"TEXT_MAP_ArtTitle_03", {"The golden mask"}},
      {"TEXT_MAP_ArtTitle_04", {"The sacred scarab"}},
      {"TEXT_MAP_ArtTitle_05", {"The emperor's coin"}},
      {"TEXT_MAP_ArtTitle_06", {"The bronze shield"}},
      {"TEXT_MAP_ArtTitle_07", {"The sea crown"}},
      {"TEXT_MAP_ArtTitle_08", {"The orb of Korvelin"}},
      {"TEXT_MAP_ArtText_01", {"Painted with heroes of old,", "it held the oil of the groves."}},
      {"TEXT_MAP_ArtText_02", {"A glazed brick from the gate", "of the hanging gardens."}},
      {"TEXT_MAP_ArtText_03", {"A face of gold that", "watched over a king's sleep."}},
      {"TEXT_MAP_ArtText_04", {"The priests say it holds", "a spark of the sun itself."}},
      {"TEXT_MAP_ArtText_05", {"Struck in gold to pay", "a thousand marches."}},
      {"TEXT_MAP_ArtText_06", {"Its sun boss guarded the ships", "home through every storm."}},
      {"TEXT_MAP_ArtText_07", {"Its gems are as clear as water", "and glow in the dark."}},
      {"TEXT_MAP_ArtText_08", {"The last treasure of the", "island beneath the waves."}},

      // Story pages.
      {"TEXT_History_scPreHistory1_1", {"Long ago the island of Korvelin", "ruled the seas."}},
      {"TEXT_History_scPreHistory1_2", {"Its wise men kept the", "secrets of the sun."}},
      {"TEXT_History_scPreHistory2", {"One day the sun grew dark,", "and the island began to sink."}},
      {"TEXT_History_scPreHistory3_1", {"Its treasures were carried", "to the far lands."}},
      {"TEXT_History_scPreHistory3_2", {"Your journey begins in Greece."}},
      {"TEXT_History_sc_Greece_1", {"The amphora is yours."}},
      {"TEXT_History_sc_Greece_2", {"The trail leads east, to Babylon."}},
      {"TEXT_History_sc_Babylon_1", {"The lion tile is found."}},
      {"TEXT_History_sc_Babylon_2", {"Its lion points to the river", "of Egypt."}},
      {"TEXT_History_sc_Egypt1_1", {"The golden mask is saved."}},
      {"TEXT_History_sc_Egypt1_2", {"Upstream a greater temple waits."}},
      {"TEXT_History_sc_Egypt2_1", {"The scarab is yours."}},
      {"TEXT_History_sc_Egypt2_2", {"Now sail to Rome."}},
      {"TEXT_History_sc_Rome_1", {"The emperor's coin is won."}},
      {"TEXT_History_sc_Rome_2", {"Across the sea lies Carthage."}},
      {"TEXT_History_sc_Carthage_1", {"The shield shows the way."}},
      {"TEXT_History_sc_Carthage_2", {"At last: the coast of Korvelin."}},
      {"TEXT_History_sc_Korvelin1_1", {"The sea crown glows."}},
      {"TEXT_History_sc_Korvelin1_2", {"Only the heart of the island", "remains."}},
      {"TEXT_History_scPostHistory1_1", {"The orb is whole again."}},
      {"TEXT_History_scPostHistory1_2", {"The sun shines on Korvelin."}},
      {"TEXT_History_scPostHistory2", {"Light returns to the island."}},
      {"TEXT_History_scPostHistory3", {"The sea gives back", "what it once took."}},
      {"TEXT_History_scPostHistory4", {"Korvelin rises from the waves.", "Your journey is complete."}},
  };
  // The reference stays valid until the program ends, because the vector is a static local and not
  // a temporary.
  return e;
}

}  // namespace

// Builds the whole table in memory, so the file is written in a single Put. For TEXT_Ok the result
// is the line $$>TEXT_Ok, the line Eng: "Ok", the line $$< and an empty line.
static std::string TextTableSource() {
  std::string s;
  // These two lines go into the generated file as its heading. They start with a semicolon, like
  // the heading of the sound list, and the entry marks they mention stand in quotes behind it, not
  // at the start of a line as the real marks do.
  s += "; Text table: an entry is \"$$>\" and its key, one line per language code, \"$$<\".\r\n";
  s += "; Continuation lines are quoted and indented.\r\n";
  s += "\r\n";
  // Entries come out in table order, with no sorting or grouping; the section comments in the
  // table do not reach the file.
  for (const Entry& e : Entries()) {
    // The key follows the mark without a space and runs to the end of the line. It must therefore
    // contain no line break.
    s += "$$>";
    s += e.key;
    s += "\r\n";
    // The index is needed, rather than a plain loop over the elements, because the first line is
    // written differently from the rest.
    for (size_t i = 0; i < e.lines.size(); ++i) {
      // Only the first line carries the language code; later ones get four spaces instead.
      // TEXT_Subtitle_ContinueOldGame therefore gives Eng: "Continue your campaign" and below it,
      // indented, "or start a new one?". The opening quote is part of both prefixes and is closed
      // after the text.
      s += i == 0 ? "Eng: \"" : "    \"";
      // The text goes in unescaped. A double quote inside it would look just like the closing one,
      // and a line break would split the quoted line; apostrophes, as in "The emperor's coin", do
      // not clash with the quoting.
      s += e.lines[i];
      // Closes the quote opened by either prefix. The CR LF is spelled out as characters in the
      // string, as everywhere in this table, so the line ends do not depend on the platform that
      // runs the generator.
      s += "\"\r\n";
    }
    // The end mark is written once per entry, after all its lines, and the second CR LF leaves an
    // empty line before the next entry. The last entry gets one too, so the file ends with an
    // empty line.
    s += "$$<\r\n\r\n";
  }
  return s;
}

// Writes both files below root and reports success only if both calls to Put succeed. The paths
// are relative to root and use forward slashes.
bool WriteTexts(const std::string& root) {
  // The code written here is the same "Eng" that TextTableSource puts in front of each text. The
  // two are separate literals, so a change to one has to be made in the other as well, or the
  // named language would have no lines in the table.
  bool ok = Put(root, "Texts/Language.txt", "Eng\r\n");
  // Put comes before && ok, so the table is still written when the first file failed; with the
  // operands swapped, that failure would skip it. The file name's spelling is part of the output
  // path and has to stay as it is for anything that opens the file by that name.
  ok = Put(root, "Texts/TextResourses.txt", TextTableSource()) && ok;
  return ok;
}

}  // namespace datagen
