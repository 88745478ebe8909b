// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kuvar {

namespace charts {
class TStripChart;
}
class TUserPreferences;

// What kuvar.conf keeps of a strip chart from run to run: the labels of its point axis (point
// number, seconds since start or clock time), under "<chart name>/PointAxis". Applies the kept
// choice now and keeps each new one the operator makes in the chart's menu.
void KeepChartPreferences(charts::TStripChart& strip, TUserPreferences& preferences);

} // namespace kuvar
