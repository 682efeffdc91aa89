#pragma once
#include "core/uContext.h"
#include "core/uSessionSlot.h"
#include "render/uParticleFile.h"
#include "render/uTexUV.h"

// The render layer's session state: the UV tables that the texture sets fill, the current
// texture array and the particle files read.
namespace selv {

class TTexArr;

struct TRenderSession {
  TUVRect ParticleUV[kParticleUVMax]{};
  int32_t ParticleUVCount = 0;
  TUVRect ChipUV[37]{};
  TUVRect GlareUV[37]{};
  TUVRect Glare2UV[37]{};
  TUVRect FieldUV[36]{};
  TUVRect BonusUV[36]{};
  TUVRect LabelPanelUV[3]{};
  TUVRect HeartUV[4]{};
  TUVRect ActSelUV[2]{};
  TUVRect ArrowUV[4]{};
  TUVRect IHelpUV[11]{};
  TUVRect CursorUV[4]{};
  TUVRect Fish1UV[32]{};
  TUVRect Fish2UV[32]{};
  TUVRect Fish3UV[32]{};
  TUVRect SandLightUV[16]{};
  TTexArr* TexArr = nullptr;
  TParticleFiles ParticleFiles;
};

class TRenderContext : public TCoreContext {
 public:
  TRenderContext();

 private:
  TSessionHold<TRenderSession> session_;
};

}  // namespace selv
