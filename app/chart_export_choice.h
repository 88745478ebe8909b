// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace kuvar {

namespace charts {
class TChart;
}
class TUserPreferences;

// The chart export dialog of a page (Chart SAVE), offering the format and the folder of the last
// export, which kuvar.conf keeps from run to run.
void ShowChartExport(charts::TChart& chart, QWidget* owner, TUserPreferences& preferences);

} // namespace kuvar
