#include "masters/Masters.h"

namespace masters {
void registerItemWindows() {}
} // namespace masters
