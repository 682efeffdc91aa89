#pragma once
#include <cstdint>

namespace plat::gfx {

// The adapter's total video memory in bytes, read through the OpenGL driver's own report
// (Mesa's renderer query, or the NVIDIA memory extension) on a short-lived hidden window.
// 0 when the driver reports none or no window can be made.
uint64_t TotalVideoMemory();

}  // namespace plat::gfx
