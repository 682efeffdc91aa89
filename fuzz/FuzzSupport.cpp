/*
 * Prepares one process for many fuzz inputs: a temporary folder becomes the working directory, and
 * input files are written there for the code under test to read. Init has to come first, because
 * the file helpers build their paths from the folder name it stores. UseMemoryDevice is a separate
 * step for targets that need graphics. The folder, the device and the socket thread are kept from
 * one input to the next.
 */
#include "fuzz/FuzzSupport.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "core/D3DApp.h"
#include "core/uDeviceCaps.h"
#include "core/uOptions.h"
#include "core/uV.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/Sys.h"

namespace fuzzsupport {

namespace {

// Empty until Init has made the folder; a non-empty name also tells Init that it has already run.
std::string g_folder;

// Receives and drops the debug channel's datagrams, so that no message starts the viewer program
// and no sender waits on a full queue.
void StartViewerSink(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  // The path must leave room for its terminating zero, which the copy below includes.
  if (fd < 0 || path.size() >= sizeof addr.sun_path) return;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return;
  }
  // Set only once the socket is bound, so that the variable never names a socket that failed to
  // open.
  setenv("SELV_VIEWER_SOCKET", path.c_str(), 1);
  // The descriptor is captured by value because the detached thread outlives this call.
  std::thread([fd] {
    char buf[65536];
    for (;;)
      if (::recv(fd, buf, sizeof buf, 0) < 0 && errno != EINTR) return;
  }).detach();
}

}  // namespace

void Init() {
  if (!g_folder.empty()) return;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Memory-backed when there is such a folder: every input is written to a file first.
  std::error_code ec;
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  if (const char* t = std::getenv("SELV_FUZZ_TMP")) base = t;
  // mkdtemp replaces the six X characters in place, so the string must be writable and is stored
  // only afterwards.
  std::string tmpl = (base / "selv-fuzz-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  g_folder = tmpl;
  // Targets open their files by bare names such as "in.bmp", which resolve against this directory.
  if (::chdir(g_folder.c_str()) != 0) throw std::runtime_error("chdir failed");
  selv::InitAllPaths();
  plat::SetMessageBoxHook([](const std::string&, const std::string&, plat::BoxIcon) { return plat::BoxAnswer::Ok; });
  StartViewerSink(g_folder + "/viewer.sock");
  // The folder goes when the process ends normally; a crashed run leaves it for a look.
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
  });
}

const std::string& Folder() { return g_folder; }

// Truncation keeps the tail of a longer earlier input out of the file. Pass a relative path:
// joining an absolute one would discard the folder.
void WriteFile(const std::string& rel, const uint8_t* data, size_t size) {
  std::filesystem::path p = std::filesystem::path(g_folder) / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteFile(const std::string& rel, const std::string& bytes) {
  WriteFile(rel, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void RemoveFile(const std::string& rel) {
  std::error_code ec;
  // The error code overload keeps a missing file from throwing, so a target may remove files that
  // were never written.
  std::filesystem::remove(std::filesystem::path(g_folder) / rel, ec);
}

void EndInput() {
  std::error_code ec;
  std::filesystem::path log = std::filesystem::path(g_folder) / "Error.log";
  auto size = std::filesystem::file_size(log, ec);
  // The limit is 4 * 1048576 = 4194304 bytes; a missing log sets ec and is skipped.
  if (!ec && size > (4u << 20)) std::filesystem::remove(log, ec);
}

void UseMemoryDevice() {
  static plat::gfx::Object* obj = nullptr;
  if (!obj) {
    obj = new plat::gfx::MemoryObject();
    plat::gfx::PresentParams pp;
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = plat::gfx::FMT_X8R8G8B8;
    if (obj->CreateDevice(nullptr, pp, selv::Device) < 0) std::abort();
    selv::Options.Width = 800;
    selv::Options.Height = 600;
    // Reads Options.Width and Height, so it has to follow the two assignments above.
    selv::ScreenMetrics();
    selv::CapsSquareOnly = 0;
  }
  // Outside the once-only block, so each call restores the 32-bit format after a target has
  // switched it.
  selv::TextureFormat = selv::FMT_A8R8G8B8;
}

}  // namespace fuzzsupport
