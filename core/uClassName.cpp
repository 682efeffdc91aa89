/*
 * Turns an object's runtime type into a bare class name: selv::TW_Menu gives TW_Menu. If
 * demangling fails, the mangled name is used.
 */
#include "core/uClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "core/uBasic.h"

namespace selv {

std::string ClassNameOf(const TBasic* obj) {
  if (!obj) return "nil";
  const char* mangled = typeid(*obj).name();
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && d ? d : mangled;
  std::free(d);
  size_t p = name.rfind("::");
  return p == std::string::npos ? name : name.substr(p + 2);
}

}  // namespace selv
