#pragma once
#include "core/uBasic.h"
#include "core/uUtils.h"

// A scene object with a centred rectangle in world units, a rotation and a scale.
namespace selv {

class TPrior : public TBasic {
 public:
  float Width = 0;
  float HalfWidth = 0;
  float Height = 0;
  float HalfHeight = 0;
  float Angle = 0;               // about z, radians
  float ScaleX = 0, ScaleY = 0;  // zero after creation: whoever sets Scaled sets these
  bool UseWorldMatrix = false;   // drawables that honour it place themselves by GetWorldMatrix
  bool Rotated = false;
  bool Scaled = false;
  float CentreX = 0, CentreY = 0;

  void SetWidth(float w) {
    Width = w;
    HalfWidth = w / 2;
  }
  void SetHeight(float h) {
    Height = h;
    HalfHeight = h / 2;
  }
  float GetLeft() const { return CentreX - HalfWidth; }
  float GetTop() const { return CentreY + HalfHeight; }

  virtual void SetLeft(float x);
  virtual void SetTop(float y);
  // Scale, then rotation about the own origin, then translation to the centre (row vectors).
  virtual void GetWorldMatrix(TMatrix& m);
};

}  // namespace selv
