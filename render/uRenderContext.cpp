/*
 * Keeps the render layer's session state in one static slot and gives its fields plain global
 * names. The names are references into the slot's storage, so they hold no data of their own:
 * reading or writing one touches the session directly. TRenderContext hands the slot to its
 * session hold when it is constructed.
 */
#include "render/uRenderContext.h"

#include "core/uSessionSlot.h"
#include "render/uTex.h"

namespace selv {

namespace {
SELV_SESSION_SLOT TSessionSlot<TRenderSession> g_render;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the session storage its context renews in place; the views name it
}  // namespace

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
constinit TUVRect (&ParticleUV)[kParticleUVMax] = g_render.Value.ParticleUV;
// constinit makes the compiler reject a binding that needs run-time code, so no name can be used
// before it is bound.
constinit int32_t& ParticleUVCount = g_render.Value.ParticleUVCount;
// The length is part of the reference's type, so a length that differs from the field's does not
// compile.
constinit TUVRect (&ChipUV)[37] = g_render.Value.ChipUV;
constinit TUVRect (&GlareUV)[37] = g_render.Value.GlareUV;
constinit TUVRect (&Glare2UV)[37] = g_render.Value.Glare2UV;
constinit TUVRect (&FieldUV)[36] = g_render.Value.FieldUV;
constinit TUVRect (&BonusUV)[36] = g_render.Value.BonusUV;
constinit TUVRect (&LabelPanelUV)[3] = g_render.Value.LabelPanelUV;
constinit TUVRect (&HeartUV)[4] = g_render.Value.HeartUV;
constinit TUVRect (&ActSelUV)[2] = g_render.Value.ActSelUV;
constinit TUVRect (&ArrowUV)[4] = g_render.Value.ArrowUV;
constinit TUVRect (&IHelpUV)[11] = g_render.Value.IHelpUV;
constinit TUVRect (&CursorUV)[4] = g_render.Value.CursorUV;
constinit TUVRect (&Fish1UV)[32] = g_render.Value.Fish1UV;
constinit TUVRect (&Fish2UV)[32] = g_render.Value.Fish2UV;
constinit TUVRect (&Fish3UV)[32] = g_render.Value.Fish3UV;
constinit TUVRect (&SandLightUV)[16] = g_render.Value.SandLightUV;
constinit TTexArr*& TexArr = g_render.Value.TexArr;
constinit TParticleFiles& ParticleFiles = g_render.Value.ParticleFiles;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

TRenderContext::TRenderContext() : session_(g_render, "TRenderContext") {}

}  // namespace selv
