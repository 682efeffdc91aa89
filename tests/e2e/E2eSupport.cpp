#include "tests/e2e/E2eSupport.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace e2e {

RunResult RunGame(const std::string& dataDir, const std::map<std::string, std::string>& env, int timeoutSeconds,
                  const std::string& probe, const std::string& screen) {
  RunResult res;
  const char* app = std::getenv("SELV_APP");
  std::string appPath = app ? app : std::string(SELV_BUILD_DIR) + "/app/selvanoth";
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
  // Each run gets an X server of its own, so no other test's window takes its focus away. The game's
  // status is written to a file by the shell that starts it: xvfb-run's own status can be that of a
  // failed clean-up of its temporary folder on a busy machine.
  const std::string statusFile = dataDir + "/.e2e-status";
  std::filesystem::remove(statusFile);
  std::string xvfb = "xvfb-run", autoNum = "-a", serverFlag = "-s", server = "-screen 0 " + screen;
  std::string sh = "sh", dashC = "-c", name = "run";
  // sh -c '<script>' run <app> <status file> [<probe>]
  std::string script = "\"$1\"; s=$?; echo $s > \"$2\"; exit $s";
  if (!probe.empty()) {
    // The game in the background, the probe, then the game's status.
    script = "\"$1\" & GAME_PID=$!; export GAME_PID; sh -c \"$3\"; wait $GAME_PID; s=$?; echo $s > \"$2\"; exit $s";
  }
  std::string statusArg = statusFile;
  std::vector<char*> argv{xvfb.data(), autoNum.data(), serverFlag.data(), server.data(), sh.data(), dashC.data(),
                          script.data(), name.data(), appPath.data(), statusArg.data(),
                          probe.empty() ? nullptr : const_cast<char*>(probe.c_str()), nullptr};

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

void CopySampleData(const std::string& dir) {
  std::filesystem::copy(std::string(SELV_BUILD_DIR) + "/data", dir,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

}  // namespace e2e
