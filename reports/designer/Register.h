#pragma once

namespace reports::designer {
// Registers the report designer (the dispatcher's "ReportDesigner").
void registerWindows();
} // namespace reports::designer
