#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/uErrorLog.h"
#include "core/uPaths.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using testsupport::TempDataDir;

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// A file that is not a regular file, or holds more than its kind allows, is refused at once (a
// FIFO with no writer would block the open for ever) and named in one log line, however often
// it is read; a missing file is no refusal, and a file of exactly the limit is read.
TEST(DataFiles, NotARegularFileOrPastTheLimitIsRefusedAtOnceAndNamedOnce) {
  struct Case {
    const char* what;
    std::function<void(const TempDataDir&, const std::string&)> make;
    size_t limit;
    bool reads;
    const char* line;  // the refusal's words, or nullptr for no line
  } cases[] = {
      {"a FIFO", [](const TempDataDir& d, const std::string& f) { ::mkfifo((d.Path() + "/" + f).c_str(), 0644); },
       kTextFileLimit, false, "is not a regular file; it is not read"},
      {"a folder", [](const TempDataDir& d, const std::string& f) { d.Write(f + "/inside.txt", "x"); },
       kTextFileLimit, false, "is not a regular file; it is not read"},
      {"one byte past a text's limit",
       [](const TempDataDir& d, const std::string& f) { d.Write(f, std::string(kTextFileLimit + 1, 'a')); },
       kTextFileLimit, false, "is larger than 4194304 bytes; it is not read"},
      {"one byte past a small limit", [](const TempDataDir& d, const std::string& f) { d.Write(f, std::string(65, 'a')); },
       64, false, "is larger than 64 bytes; it is not read"},
      {"exactly the limit", [](const TempDataDir& d, const std::string& f) { d.Write(f, std::string(64, 'a')); }, 64,
       true, nullptr},
      {"missing", [](const TempDataDir&, const std::string&) {}, kTextFileLimit, false, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataDir d;
    const std::string file = "Texts\\Table" + std::to_string(++n) + ".txt";
    std::filesystem::create_directories(d.Path() + "/Texts");
    c.make(d, "Texts/Table" + std::to_string(n) + ".txt");
    const auto start = std::chrono::steady_clock::now();
    std::string bytes = "before";
    std::vector<std::string> lines;
    EXPECT_EQ(ReadWholeFile(file, bytes, c.limit), c.reads);
    EXPECT_EQ(ReadTextLines(file, lines, c.limit), c.reads);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    if (c.reads) {
      EXPECT_EQ(bytes.size(), c.limit);
    } else {
      EXPECT_EQ(bytes, "before") << "a refused read leaves the bytes alone";
    }
    EXPECT_EQ(ReadRefused(file), c.line != nullptr);
    const std::string log = d.Exists("Error.log") ? d.Read("Error.log") : "";
    if (c.line) {
      EXPECT_EQ(log, "uPaths.ReadWholeFile: \"" + file + "\" " + c.line + "\r\n");
    } else {
      EXPECT_EQ(log, "");
    }
  }
}

// Each kind has its own limit: a picture may be far larger than a text.
TEST(DataFiles, LimitsByKind) {
  EXPECT_GE(kPictureFileLimit, size_t(2048) * 2048 * 5) << "the largest legal picture, one-pixel packets";
  TempDataDir d;
  d.Write("Big.tga", std::string(kTextFileLimit + 1, '\0'));
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile("Big.tga", bytes, kPictureFileLimit));
  EXPECT_FALSE(ReadWholeFile("Big.tga", bytes));
  EXPECT_EQ(Count(d.Read("Error.log"), "Big.tga"), 1u);
}

// A file that is there but cannot be opened or read is no missing file: every read of it fails,
// it counts as refused (so no reader adds its missing-file line), and one log line names it with the
// system's reason. A link to /proc/self/mem opens and then fails at the first read, as a bad disk
// does.
TEST(DataFiles, AFileThatCannotBeReadIsNamedOnceWithTheSystemsReason) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* line;
  } cases[] = {
      {"a read that fails", [](const std::string& p) { std::filesystem::create_symlink("/proc/self/mem", p); },
       "cannot be read: Input/output error"},
      {"no permission to read",
       [](const std::string& p) {
         std::ofstream(p) << "x";
         ::chmod(p.c_str(), 0200);
       },
       "cannot be opened: Permission denied"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "no permission to read" && ::geteuid() == 0) continue;  // root reads anyway
    TempDataDir d;
    const std::string file = "Unreadable" + std::to_string(++n) + ".tga";
    c.make(d.Path() + "/" + file);
    ASSERT_TRUE(FileExists(file));
    std::string bytes = "before";
    std::vector<std::string> lines;
    char head[18];
    uint64_t size = 0;
    EXPECT_FALSE(ReadWholeFile(file, bytes));
    EXPECT_FALSE(ReadTextLines(file, lines));
    EXPECT_FALSE(ReadFileHead(file, head, sizeof head, kPictureFileLimit, size));
    EXPECT_EQ(bytes, "before");
    EXPECT_TRUE(ReadRefused(file));
    EXPECT_EQ(d.Read("Error.log"), "uPaths.ReadWholeFile: \"" + file + "\" " + c.line + "\r\n");
  }
  // The head alone is read as the whole file is.
  TempDataDir d;
  std::filesystem::create_symlink("/proc/self/mem", d.Path() + "/Head.tga");
  char head[18];
  uint64_t size = 0;
  EXPECT_FALSE(ReadFileHead("Head.tga", head, sizeof head, kPictureFileLimit, size));
  EXPECT_TRUE(ReadRefused("Head.tga"));
  EXPECT_EQ(d.Read("Error.log"), "uPaths.ReadWholeFile: \"Head.tga\" cannot be read: Input/output error\r\n");
}
