#pragma once
#include <cstdint>

#include "core/uFormats.h"
#include "platform/gfx/Device.h"

// Device calls that log their failures with their arguments, the texture bind that skips
// rebinding the bound texture, and the default states every state block starts from.
// All act on the shell's Device.
namespace selv {

using HRESULT = int32_t;

// The texture last bound through ST, none at start; one cache for all stages. A view of the
// cache's own counted reference.
extern plat::gfx::Texture* LastTexture;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the texture loaded last, held until the next load

HRESULT SRS(uint32_t state, uint32_t value);
HRESULT STSS(uint32_t stage, uint32_t type, uint32_t value);
// Binds unless texture is LastTexture (none included), then 0. The cache follows only a bind that
// succeeded, so a failed bind is tried again next time.
HRESULT ST(uint32_t stage, plat::gfx::Texture* texture);
HRESULT ASB(uint32_t handle);
// Releases what texture holds, then creates it; a failure (or no texture) is logged and told.
HRESULT CreateTextureDirect(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, TFormat format,
                            uint32_t pool, plat::gfx::Handle<plat::gfx::Texture>& texture);
void SetDefaultStates();
// Drops the cached texture (shut-down, or when the device goes away).
void ClearTextureCache();

}  // namespace selv
