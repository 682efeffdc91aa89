#pragma once
#include <map>
#include <string>
#include <vector>

// Runs the real program in a data folder with a scripted input and a time limit.
namespace e2e {

struct RunResult {
  int exitStatus = -1;  // -1 when killed by the time limit or a signal
  bool timedOut = false;
};

// Presents are not paced (SELV_NO_PACING=1) unless env gives SELV_NO_PACING itself ("0" paces).
// probe: a shell script run beside the game in the same X session (no window manager), with the
// game's process id in $GAME_PID; the run ends when the game does. screen: the X server's screen
// (width x height x depth), the desktop the game finds.
RunResult RunGame(const std::string& dataDir, const std::map<std::string, std::string>& env, int timeoutSeconds,
                  const std::string& probe = std::string(), const std::string& screen = "1280x1024x24");

std::vector<std::string> ReadLines(const std::string& path);

// Copies the sample data set (build/data) into dir.
void CopySampleData(const std::string& dir);

}  // namespace e2e
