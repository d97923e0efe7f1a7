#include "sales/Register.h"

namespace sales {
void registerWindows() {}
} // namespace sales
