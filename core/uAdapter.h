#pragma once
#include <string>

#include "platform/gfx/Device.h"

// The adapter report: a block describing the graphics adapter, appended to the error log at start.
namespace selv {

// Appends the block to fileName (created when missing), in one open and close; throws
// std::runtime_error when the file cannot be written. Nothing goes to the debug channel.
void AdapterReport(const std::string& fileName, plat::gfx::Object& d3d);

constexpr int kMaxReportModes = 1001;  // distinct modes kept; further ones are left out

}  // namespace selv
