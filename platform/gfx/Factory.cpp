/*
 * Makes objects through one replaceable shared factory; while it is empty, CreateObject falls back
 * to the GL one.
 */
#include "platform/gfx/Device.h"
#include "platform/gfx/GlDevice.h"

namespace plat::gfx {

namespace {
ObjectFactory& Factory() {
  static ObjectFactory f;
  return f;
}
}  // namespace

Object* CreateObject() { return Factory() ? Factory()() : CreateGlObject(); }

void SetObjectFactory(ObjectFactory factory) { Factory() = std::move(factory); }

}  // namespace plat::gfx
