#include "tests/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "game/uGameDat.h"
#include "tests/support/TestWorld.h"
#include "tools/datagen/SampleOptions.h"

extern char** environ;

namespace e2e {

RunResult RunGame(const std::string& dataDir, const std::map<std::string, std::string>& env, int timeoutSeconds,
                  const std::string& probe, const std::string& screen, const std::string& before) {
  RunResult res;
  std::string appPath = AppPath();
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    std::string s = *e;
    std::string key = s.substr(0, s.find('='));
    if (!env.count(key)) envs.push_back(s);
  }
  for (const auto& [k, v] : env)
    if (!v.empty()) envs.push_back(k + "=" + v);
  // Scripts count frames: presents are not paced unless a test asks for it.
  if (!env.count("SELV_NO_PACING")) envs.push_back("SELV_NO_PACING=1");
  std::vector<char*> envp;
  for (auto& s : envs) envp.push_back(s.data());
  envp.push_back(nullptr);
  // Each run gets an X server of its own, so no other test's window takes its focus away. The server
  // picks a free display itself (-displayfd): xvfb-run -a can hand two runs started together the same
  // number, and the loser's game then talks to the other's server. The game's status goes to a file.
  const std::string statusFile = dataDir + "/.e2e-status";
  std::filesystem::remove(statusFile);
  std::string sh = "sh", dashC = "-c", name = "run";
  // sh -c '<script>' run <app> <status file> <screen> <probe> <before>
  std::string script =
      "d=\"$2.display\"; : > \"$d\"\n"
      "Xvfb -displayfd 3 -screen 0 $3 -nolisten tcp 3>\"$d\" >/dev/null 2>&1 & XPID=$!; export XPID\n"
      "n=0; until [ -s \"$d\" ]; do kill -0 $XPID 2>/dev/null && [ $n -lt 1200 ] || exit 125; n=$((n+1)); sleep 0.05; done\n"
      "DISPLAY=:$(head -n1 \"$d\"); export DISPLAY; rm -f \"$d\"\n";
  if (!before.empty()) script += "sh -c \"$5\"\n";
  if (probe.empty()) {
    script += "\"$1\"; s=$?\n";
  } else {
    // The game in the background, the probe, then the game's status.
    script += "\"$1\" & GAME_PID=$!; export GAME_PID; sh -c \"$4\"; wait $GAME_PID; s=$?\n";
  }
  script += "echo $s > \"$2\"; kill $XPID 2>/dev/null; wait $XPID 2>/dev/null; exit $s";
  std::string statusArg = statusFile, screenArg = screen, probeArg = probe, beforeArg = before;
  std::vector<char*> argv{sh.data(),        dashC.data(),     script.data(),   name.data(), appPath.data(),
                          statusArg.data(), screenArg.data(), probeArg.data(), beforeArg.data(), nullptr};

  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(dataDir.c_str()) != 0) _exit(126);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int st = 0;
  for (;;) {
    pid_t w = waitpid(pid, &st, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &st, 0);
      res.timedOut = true;
      return res;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  res.exitStatus = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream status(statusFile);
  int game = 0;
  if (status >> game) res.exitStatus = game;
  std::filesystem::remove(statusFile);
  return res;
}

// The window manager is waited for up to 30 s: a loaded machine has taken more than 10 s to start it.
const char* const kOpenbox =
    "openbox >/dev/null 2>&1 &\n"
    "for i in $(seq 600); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; "
    "sleep 0.05; done\n";

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream f(path, std::ios::binary);
  std::string line;
  while (std::getline(f, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

ScreenImage::ScreenImage(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 100) return;
  auto be = [&](size_t field) {
    const uint8_t* p = b.data() + field * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  const uint32_t headerSize = be(0), w = be(4), h = be(5), byteOrder = be(7), bpp = be(11), bpl = be(12),
                 colours = be(19);
  const size_t data = headerSize + size_t{colours} * 12;
  if (bpp != 32 || b.size() < data + size_t{bpl} * h) return;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  px.resize(size_t{w} * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = b.data() + data + size_t{y} * bpl + size_t{x} * 4;
      px[size_t{y} * w + x] = byteOrder == 0 ? (uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                             : (uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    }
}

void CopySampleData(const std::string& dir) {
  std::filesystem::copy(std::string(SELV_BUILD_DIR) + "/data", dir,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  // The sample's options, not those a player left in build/data.
  std::ofstream(dir + "/Options.txt", std::ios::binary | std::ios::trunc) << datagen::SampleOptions();
}

const char* const kAt =
    "at() { while ! grep -q \"^$1 \" frames.txt 2>/dev/null; do\n"
    "  kill -0 $GAME_PID 2>/dev/null || exit 0; sleep 0.02; done; }\n";

std::string AppPath() {
  const char* app = std::getenv("SELV_APP");
  return app ? app : std::string(SELV_BUILD_DIR) + "/app/selvanoth";
}

void WriteFolderWithPlayer(const std::string& dir) {
  CopySampleData(dir);
  std::filesystem::create_directories(dir + "/PlayerData");
  testworld::World::WritePlayer();
  selv::GameDat.Players[1].HintShown.fill(1);
  ASSERT_TRUE(selv::SaveGameDat());
}

}  // namespace e2e
