#include "masters/Masters.h"

namespace masters {
void registerPartyWindows() {}
} // namespace masters
