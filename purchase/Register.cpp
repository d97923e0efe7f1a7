#include "purchase/Register.h"

namespace purchase {
void registerWindows() {}
} // namespace purchase
