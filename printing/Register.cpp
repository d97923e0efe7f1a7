#include "printing/Register.h"

namespace printing {
void registerWindows() {}
} // namespace printing
