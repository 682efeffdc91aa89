#include "bench/support/BenchData.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/D3DApp.h"
#include "platform/gfx/MemoryDevice.h"
#include "render/uDebug.h"
#include "screens/uW_ResCreator.h"
#include "ui/uGroup.h"

namespace benchdata {

using namespace selv;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

// The builder's pictures of the first world of the process, by their path in a data folder;
// removed at exit.
struct PictureCache {
  fs::path dir;
  bool made = false, ok = false;
  ~PictureCache() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

PictureCache& Cache() {
  static PictureCache cache;
  return cache;
}

// Runs every step of the resource builder in the working directory; true when nothing failed.
bool RunBuilder() {
  plat::gfx::MemoryDevice* own = nullptr;
  if (!Device) {
    plat::gfx::PresentParams pp;
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = plat::gfx::FMT_X8R8G8B8;
    Device = own = new plat::gfx::MemoryDevice(pp);
  }
  auto* root = new TGroup();
  auto* builder = Make<TW_ResCreator>(*root);
  while (builder->WorkStep()) {
  }
  FreeObject(root);
  ClearTextureCache();
  if (own) {
    Device = nullptr;
    plat::gfx::SafeRelease(own);
  }
  return fs::exists("Textures/Glares1.tga") && fs::exists("Textures/Glares2.tga");
}

}  // namespace

testworld::TWorldSetup WithSampleData(testworld::TWorldSetup setup) {
  if (testworld::HaveSampleData()) return setup;
  const fs::path build = SELV_BUILD_DIR, data = testworld::SampleData();
  // One generator at a time when several benchmarks start at once; the folder appears whole.
  const int lock = ::open((build / ".data.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) Fail("cannot lock " + (build / ".data.lock").string());
  if (!testworld::HaveSampleData()) {
    if (fs::exists(data)) Fail("the sample data at " + data.string() + " has no country catalogue; write it anew with bin/datagen");
    const fs::path gen = build / "bin" / "datagen";
    if (!fs::exists(gen)) Fail("no sample data at " + data.string() + " and no generator at " + gen.string() + " (build it first)");
    std::fprintf(stderr, "writing the sample data set into %s\n", data.c_str());
    const fs::path part = build / ("data.part-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(part, ec);
    const std::string cmd = "'" + gen.string() + "' '" + part.string() + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) {
      fs::remove_all(part, ec);
      Fail("the data generator failed");
    }
    fs::rename(part, data);
    // The generator's preview picture lies beside the folder, named after it.
    const fs::path preview = part.string() + "-preview.png";
    if (fs::exists(preview)) fs::rename(preview, data.string() + "-preview.png");
  }
  ::close(lock);
  return setup;
}

bool AddBuilderPictures() {
  PictureCache& cache = Cache();
  const fs::path here = fs::current_path(), source = testworld::SampleData();
  if (!cache.made) {
    cache.made = true;
    std::string tmpl = (fs::temp_directory_path() / "selv-bench-pictures-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) Fail("mkdtemp failed");
    cache.dir = tmpl;
    cache.ok = RunBuilder();
    // The files the builder wrote: the real files of the folder that the sample data set lacks.
    for (const auto& e : fs::recursive_directory_iterator(here / "Textures")) {
      if (e.is_symlink() || !e.is_regular_file()) continue;
      const fs::path rel = fs::relative(e.path(), here);
      if (fs::exists(source / rel)) continue;
      fs::create_directories((cache.dir / rel).parent_path());
      fs::copy_file(e.path(), cache.dir / rel);
    }
    return cache.ok;
  }
  for (const auto& e : fs::recursive_directory_iterator(cache.dir)) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), cache.dir);
    fs::create_directories((here / rel).parent_path());
    fs::remove(here / rel);  // never through a link into the sample data set
    fs::copy_file(e.path(), here / rel);
  }
  return cache.ok;
}

}  // namespace benchdata
