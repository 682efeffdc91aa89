/*
 * Feeds ParseCursorFile cursor files built in memory and checks the image, the hotspot and the
 * messages that come out. CursorFile lays out a 6-byte header, one 16-byte directory entry and,
 * from byte 22, the image with its own 40-byte header. The tests damage a good file by changing
 * bytes at these offsets, or wrap it into an animated cursor.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win/Cursor.h"
#include "tests/platform/CursorFiles.h"

using cursortest::CursorFile;

TEST(CursorFile, ReadsSizeHotspotAndPixelsOfEveryDepth) {
  for (int bits : {32, 24, 8, 4, 1}) {
    plat::CursorImage c;
    ASSERT_TRUE(plat::ParseCursorFile(CursorFile(8, 4, bits, 3, 2), c)) << bits;
    EXPECT_EQ(c.Width, 8);
    EXPECT_EQ(c.Height, 4);
    EXPECT_EQ(c.HotX, 3);
    EXPECT_EQ(c.HotY, 2);
    ASSERT_EQ(c.Pixels.size(), 32u);
    const uint32_t p = c.Pixels[1 * 8 + 5];  // row 1 from the top, column 5: value 21
    if (bits == 32) {
      EXPECT_EQ(p, 0x80000015u);  // its own alpha
    } else if (bits == 24) {
      EXPECT_EQ(p, 0xFF000015u);
      EXPECT_EQ(c.Pixels[8] >> 24, 0u) << "the mask's transparent column";
    } else {
      // Shallow depths keep only the low bits of 21: 4 bits give index 5 and colour 0x050A0F, 1
      // bit gives index 1.
      uint32_t idx = 21u % (1u << bits);
      EXPECT_EQ(p, 0xFF000000u | (0x010203u * idx)) << bits;
    }
  }
}

TEST(CursorFile, AnimatedCursorGivesItsFirstFrame) {
  std::string frame = CursorFile(4, 4, 32, 1, 1);
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  std::string anih = "anih" + u32(36) + std::string(36, '\0');
  // The list's size counts its type "fram", the icon chunk's 8-byte head and the frame: 4 + 8 +
  // 142 = 154. The chunks here have even sizes, so no padding byte is needed.
  std::string list = "LIST" + u32(uint32_t(4 + 8 + frame.size())) + "fram" + "icon" + u32(uint32_t(frame.size())) + frame;
  std::string riff = "ACON" + anih + list;
  std::string file = "RIFF" + u32(uint32_t(riff.size())) + riff;
  plat::CursorImage c;
  ASSERT_TRUE(plat::ParseCursorFile(file, c));
  EXPECT_EQ(c.Width, 4);
  EXPECT_EQ(c.HotX, 1);
}

TEST(CursorFile, DamagedFilesAreRefused) {
  const std::string good = CursorFile(32, 32, 32, 0, 0);
  std::string wrongType = good, hugeSize = good, badOffset = good, zeroWidth = good;
  wrongType[2] = 5;
  // Bytes 14 to 17 hold the image's size, low byte first; the change makes it 0x7F0010FF, far past
  // the end of the file.
  hugeSize[14] = char(0xFF), hugeSize[17] = char(0x7F);
  // The image's offset, in bytes 18 to 21, becomes 0x100F0 (65776) in a file of 4286 bytes.
  badOffset[18] = char(0xF0), badOffset[20] = 1;
  zeroWidth[22 + 4] = 0;
  const std::string cases[] = {"", good.substr(0, 21), good.substr(0, good.size() - 1), wrongType, hugeSize,
                               badOffset, zeroWidth, "RIFF\x10\0\0\0ACONicon\xFF\xFF\xFF\x7F"};
  for (const std::string& bytes : cases) {
    plat::CursorImage c;
    EXPECT_FALSE(plat::ParseCursorFile(bytes, c)) << bytes.size();
  }
}

TEST(CursorFile, RefusalsSayWhyAndDirectoriesTheImageDoesNotMatchGetANote) {
  const std::string good = CursorFile(32, 32, 32, 0, 0);
  auto with = [&](size_t at, char v) {
    std::string b = good;
    b[at] = v;
    return b;
  };
  std::string countFFFF = with(4, char(0xFF));
  countFFFF[5] = char(0xFF);
  const struct {
    const char* what;
    std::string bytes;
    bool read;
    std::string text;  // why it was refused, or the note of a file read
  } cases[] = {
      {"whole", good, true, ""},
      {"a count of 0xFFFF", countFFFF, true, "the directory counts 65535 images, more than the file holds"},
      {"a directory width of 0", with(6, 0), true, "the directory gives a width of 0 for an image 32 wide"},
      {"a bit depth of 16", with(22 + 14, 16), false, "a bit depth of 16"},
      {"an image width of 0", with(22 + 4, 0), false, "a width of 0"},
      {"no images", with(4, 0), false, "a directory without images"},
  };
  for (const auto& c : cases) {
    plat::CursorImage img;
    // Both texts start filled, so the check for an empty one shows that the parser clears it.
    std::string why = "x", note = "x";
    EXPECT_EQ(plat::ParseCursorFile(c.bytes, img, &why, &note), c.read) << c.what;
    EXPECT_EQ(c.read ? note : why, c.text) << c.what;
    EXPECT_EQ(c.read ? why : note, "") << c.what;
  }
  // A directory width of 0 is right for an image 256 wide.
  plat::CursorImage img;
  std::string note = "x";
  // The directory keeps the width in one byte, so 256 is stored as 0.
  ASSERT_TRUE(plat::ParseCursorFile(CursorFile(256, 2, 32, 0, 0), img, nullptr, &note));
  EXPECT_EQ(note, "");
}
