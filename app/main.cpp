#include "core/uErrorLog.h"
#include "core/uOptions.h"

int main() {
  selv::LogStartup();
  selv::LoadOptions();
  return 0;
}
