/*
 * Wraps libjpeg so that its errors come back as false instead of ending the process. DecodeRaw and
 * EncodeRaw do the library work with plain pointers, and ErrorExit jumps back into whichever is
 * running. DecodeJpeg and EncodeJpeg hold the strings and vectors outside the reach of that jump,
 * and copy the finished malloc memory into them.
 */
#include "platform/gfx/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace plat {

namespace {

struct ErrorMgr {
  // Must stay the first member: libjpeg knows only this part, and ErrorExit casts its address back
  // to the whole ErrorMgr.
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect error_exit to return, so the message is saved and control jumps to the
// setjmp of the running function.
void ErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<ErrorMgr*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// Drops warnings and trace messages; data that libjpeg can recover from still counts as decoded.
void Silent(j_common_ptr, int) {}

// The libjpeg work, kept free of objects with destructors because of the long jump.
bool DecodeRaw(const uint8_t* data, size_t size, int64_t maxPixels, int* w, int* h, uint8_t** out, char* err) {
  jpeg_decompress_struct cinfo;
  ErrorMgr em;
  cinfo.err = jpeg_std_error(&em.pub);
  em.pub.error_exit = ErrorExit;
  em.pub.emit_message = Silent;
  em.message[0] = 0;
  // Set after setjmp and read after the jump, so it must be volatile or its value would be
  // indeterminate there. While it is still null, free does nothing.
  uint8_t* volatile buf = nullptr;
  if (setjmp(em.jump)) {
    std::snprintf(err, JMSG_LENGTH_MAX, "%s", em.message);
    jpeg_destroy_decompress(&cinfo);
    std::free(buf);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // CMYK and YCCK pictures stop here, as libjpeg has no conversion from them to RGB.
  if (cinfo.jpeg_color_space != JCS_GRAYSCALE && cinfo.jpeg_color_space != JCS_YCbCr &&
      cinfo.jpeg_color_space != JCS_RGB) {
    std::snprintf(err, JMSG_LENGTH_MAX, "unsupported colour space %d", static_cast<int>(cinfo.jpeg_color_space));
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Uses the header's size, before jpeg_start_decompress sets up its working memory. With a limit
  // of 1000000, 1000x1000 passes and 1001x1000 is refused.
  if (maxPixels > 0 && static_cast<int64_t>(cinfo.image_width) * cinfo.image_height > maxPixels) {
    std::snprintf(err, JMSG_LENGTH_MAX, "picture of %ux%u pixels is too large", cinfo.image_width, cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  size_t row = static_cast<size_t>(cinfo.output_width) * 3;
  buf = static_cast<uint8_t*>(std::malloc(row * cinfo.output_height + 1));
  if (!buf) {
    std::snprintf(err, JMSG_LENGTH_MAX, "out of memory");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    // output_scanline moves on with each row read, so it is both loop counter and row index: at
    // width 4, row 2 starts at byte 24.
    JSAMPROW r = buf + row * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_decompress(&cinfo);
  *w = static_cast<int>(cinfo.output_width);
  *h = static_cast<int>(cinfo.output_height);
  // Frees libjpeg's own memory but not buf, which passes to the caller to free.
  jpeg_destroy_decompress(&cinfo);
  *out = buf;
  return true;
}

bool EncodeRaw(const uint8_t* px, int w, int h, int comps, int quality, uint8_t** out, unsigned long* outSize) {
  jpeg_compress_struct cinfo;
  ErrorMgr em;
  cinfo.err = jpeg_std_error(&em.pub);
  em.pub.error_exit = ErrorExit;
  em.pub.emit_message = Silent;
  if (setjmp(em.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // The caller passes a null pointer and size 0, which makes libjpeg allocate the output itself.
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = comps;
  cinfo.in_color_space = comps == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Reads in_color_space, so that must be set before; it also sets a default quality, so
  // jpeg_set_quality must come after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  size_t row = static_cast<size_t>(w) * comps;
  while (cinfo.next_scanline < cinfo.image_height) {
    // Rows are packed without padding. The cast is needed because libjpeg's row type is not const,
    // though it only reads them.
    JSAMPROW r = const_cast<uint8_t*>(px + row * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool DecodeJpeg(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& rgb, std::string& error,
                int64_t maxPixels) {
  char err[JMSG_LENGTH_MAX] = {};
  uint8_t* buf = nullptr;
  int w = 0, h = 0;
  if (bytes.empty() || !DecodeRaw(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), maxPixels, &w, &h, &buf, err)) {
    error = bytes.empty() ? "empty file" : err;
    return false;
  }
  // The size and pixels are written only on success; a failure changes error alone.
  width = w;
  height = h;
  rgb.assign(buf, buf + static_cast<size_t>(w) * h * 3);
  std::free(buf);
  return true;
}

bool EncodeJpeg(const uint8_t* pixels, int width, int height, int components, int quality, std::string& out) {
  if (width <= 0 || height <= 0 || (components != 1 && components != 3)) return false;
  uint8_t* mem = nullptr;
  unsigned long size = 0;
  bool ok = EncodeRaw(pixels, width, height, components, quality, &mem, &size);
  if (ok) out.assign(reinterpret_cast<char*>(mem), size);
  std::free(mem);
  return ok;
}

}  // namespace plat
