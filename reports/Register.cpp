#include "reports/Register.h"

#include "reports/designer/Register.h"

namespace reports {

void registerWindows() { designer::registerWindows(); }

} // namespace reports
