#pragma once
#include <string>

namespace selv {

class TBasic;

// The class name of a scene object as log lines print it ("TW_Menu"), without namespaces.
std::string ClassNameOf(const TBasic* obj);

}  // namespace selv
