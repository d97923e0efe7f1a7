#include "masters/Masters.h"

#include "core/shell/WindowRegistry.h"

namespace masters {
void registerWindows()
{
    registerItemWindows();
    registerPartyWindows();
    // The login runs "PreloadPickers": the item picker, then the party picker.
    shell::registerCommand("PreloadPickers", [] {
        shell::runCommand("PreloadItemPicker");
        shell::runCommand("PreloadPartyPicker");
    });
}
} // namespace masters
