#include "core/uPrior.h"

namespace selv {

void TPrior::SetLeft(float x) { CentreX = x + HalfWidth; }
void TPrior::SetTop(float y) { CentreY = y - HalfHeight; }

void TPrior::GetWorldMatrix(TMatrix& m) {
  m = MatrixTranslation(CentreX, CentreY, 0);
  if (Rotated) MatrixMultiply(m, MatrixRotationZ(Angle), m);           // R x T
  if (Scaled) MatrixMultiply(m, MatrixScaling(ScaleX, ScaleY, 1), m);  // S x (R x T)
}

}  // namespace selv
