#include "masters/Masters.h"

namespace masters {
void registerWindows()
{
    registerItemWindows();
    registerPartyWindows();
}
} // namespace masters
