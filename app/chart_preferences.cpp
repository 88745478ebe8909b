// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chart_preferences.h"

#include "app/user_preferences.h"
#include "charts/strip_chart.h"

#include <array>
#include <utility>

namespace kuvar {
namespace {

using TLabels = charts::TChart::TPointLabels;

// The words kuvar.conf uses for each choice.
constexpr std::array<std::pair<TLabels, const char*>, 3> kWords = {{
    {TLabels::Number, "number"},
    {TLabels::Seconds, "seconds"},
    {TLabels::Clock, "clock"},
}};

} // namespace

void KeepChartPreferences(charts::TStripChart& strip, TUserPreferences& preferences) {
    // Each strip chart has its own key: a chart named "Accel" keeps its choice under
    // "Accel/PointAxis".
    const QString key = strip.Config().chartName + QStringLiteral("/PointAxis");
    // A missing key reads as "number", which matches Number, so a first run shows point numbers.
    const QString kept = preferences.Value(key, QStringLiteral("number")).toString();
    // An unknown word keeps the point numbers.
    for (const auto& [labels, word] : kWords)
        if (kept == QLatin1String(word))
            strip.Chart().SetPointLabels(labels);
    // The strip is the connection's context, so the connection ends with the strip; the lambda
    // holds preferences by reference, so preferences must outlive the strip, while key is copied.
    QObject::connect(&strip.Navigation(), &charts::TChartNavigation::PointLabelsChosen, &strip,
                     [&preferences, key](TLabels chosen) {
                         // A choice with no word in kWords writes nothing, but the file is still
                         // saved.
                         for (const auto& [labels, word] : kWords)
                             if (labels == chosen)
                                 preferences.SetValue(key, QLatin1String(word));
                         preferences.Save();
                     });
}

} // namespace kuvar
