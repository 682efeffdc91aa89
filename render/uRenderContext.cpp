#include "render/uRenderContext.h"

#include "core/uSessionSlot.h"

namespace selv {

namespace {
TSessionSlot<TRenderSession> g_render;
}  // namespace

TUVRect (&ParticleUV)[kParticleUVMax] = g_render.Storage().ParticleUV;
int32_t& ParticleUVCount = g_render.Storage().ParticleUVCount;
TUVRect (&ChipUV)[37] = g_render.Storage().ChipUV;
TUVRect (&GlareUV)[37] = g_render.Storage().GlareUV;
TUVRect (&Glare2UV)[37] = g_render.Storage().Glare2UV;
TUVRect (&FieldUV)[36] = g_render.Storage().FieldUV;
TUVRect (&BonusUV)[36] = g_render.Storage().BonusUV;
TUVRect (&LabelPanelUV)[3] = g_render.Storage().LabelPanelUV;
TUVRect (&HeartUV)[4] = g_render.Storage().HeartUV;
TUVRect (&ActSelUV)[2] = g_render.Storage().ActSelUV;
TUVRect (&ArrowUV)[4] = g_render.Storage().ArrowUV;
TUVRect (&IHelpUV)[11] = g_render.Storage().IHelpUV;
TUVRect (&CursorUV)[4] = g_render.Storage().CursorUV;
TUVRect (&Fish1UV)[32] = g_render.Storage().Fish1UV;
TUVRect (&Fish2UV)[32] = g_render.Storage().Fish2UV;
TUVRect (&Fish3UV)[32] = g_render.Storage().Fish3UV;
TUVRect (&SandLightUV)[16] = g_render.Storage().SandLightUV;

TRenderContext::TRenderContext() {
  OpenSessionSlot(g_render.Open, "TRenderContext");
  g_render.Renew();
}

TRenderContext::~TRenderContext() {
  g_render.Renew();
  g_render.Open = false;
}

}  // namespace selv
