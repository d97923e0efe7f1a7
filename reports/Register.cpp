#include "reports/Register.h"

namespace reports {

void registerWindows() {}

} // namespace reports
