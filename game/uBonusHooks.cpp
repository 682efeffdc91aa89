/*
 * Keeps a borrowed pointer to the registered hooks; while it is null, NoHooks answers.
 */
#include "game/uBonusHooks.h"

namespace selv {

namespace {
TBonusHooks NoHooks;
TBonusHooks* Current = nullptr;
}  // namespace

void SetBonusHooks(TBonusHooks* hooks) { Current = hooks; }
TBonusHooks& BonusHooks() { return Current ? *Current : NoHooks; }

}  // namespace selv
