#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <type_traits>
#include <utility>

#include "platform/gfx/Types.h"

namespace plat::gfx {

class TextureImpl;
class VertexBufferImpl;

using RenderStates = std::array<uint32_t, kRenderStateCount>;
using StageStates = std::array<uint32_t, kStageStateCount>;

// The lights given and those on, with a serial that grows with every change of either.
struct LightState {
  std::map<uint32_t, Light> given;  // every light on is given (LightEnable gives a default one)
  std::set<uint32_t> on;
  uint64_t serial = 1;
};

// The device's state a draw is made under: the device holds one, a held draw's snapshot is a copy.
struct DeviceState {
  RenderStates rs{};
  std::array<StageStates, kStageCount> tss{};
  std::array<TextureImpl*, kStageCount> textures{};  // not counted; cleared when the texture dies
  VertexBufferImpl* stream = nullptr;                // not counted; cleared when the buffer dies
  uint32_t stride = 0;
  uint32_t fvf = 0;
  Matrix world, view, projection;
  Material material;
  LightState lights;
};

// What a field of the state is to a draw's memo: hashed by its bytes (every change of it moves the
// device's state serial), the lights (hashed by their own serial), or a binding (not of the serial:
// the draw's key names it apart, and it is checked at every draw).
enum class StatePart { kHashed, kLights, kBound };
template <StatePart P>
using PartOf = std::integral_constant<StatePart, P>;

// Every field of DeviceState, once: v(&DeviceState::field, PartOf<part>{}). The snapshots' copies
// both ways and the hasher go through this list alone.
template <class V>
constexpr void VisitDeviceState(V&& v) {
  using H = PartOf<StatePart::kHashed>;
  using B = PartOf<StatePart::kBound>;
  v(&DeviceState::rs, H{});
  v(&DeviceState::tss, H{});
  v(&DeviceState::textures, B{});
  v(&DeviceState::stream, B{});
  v(&DeviceState::stride, B{});
  v(&DeviceState::fvf, H{});
  v(&DeviceState::world, H{});
  v(&DeviceState::view, H{});
  v(&DeviceState::projection, H{});
  v(&DeviceState::material, H{});
  v(&DeviceState::lights, PartOf<StatePart::kLights>{});
}

namespace state_fields {
// Converts to any field's type: an aggregate made from N of these has at least N fields.
struct AnyField {
  template <class T>
  operator T() const;  // NOLINT(google-explicit-constructor): only named in unevaluated operands
};
template <class T, size_t... I>
constexpr bool MadeFrom(std::index_sequence<I...>) {
  return requires { T{(void(I), AnyField{})...}; };
}
template <class T, size_t N = 0>
constexpr size_t Count() {
  if constexpr (MadeFrom<T>(std::make_index_sequence<N + 1>{}))
    return Count<T, N + 1>();
  else
    return N;
}
constexpr size_t Visited() {
  size_t n = 0;
  VisitDeviceState([&n](auto, auto) { ++n; });
  return n;
}
}  // namespace state_fields

// The fields of DeviceState and those VisitDeviceState names: a field added to the one and not to
// the other fails the build.
inline constexpr size_t kDeviceStateFields = state_fields::Count<DeviceState>();
static_assert(kDeviceStateFields == state_fields::Visited(), "VisitDeviceState names every field of DeviceState");

}  // namespace plat::gfx
