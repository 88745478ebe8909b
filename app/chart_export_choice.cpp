// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chart_export_choice.h"

#include "app/user_preferences.h"
#include "charts/export_dialog.h"

#include <QFileInfo>

namespace kuvar {

namespace {
const QString kFormatKey = QStringLiteral("Chart/ExportFormat"); // the format's file suffix
const QString kFolderKey = QStringLiteral("Chart/ExportFolder");
} // namespace

// Seeds the dialog with the format and folder kept from the last export and stores the new ones
// only when the dialog returns a choice, so a cancelled dialog leaves kuvar.conf untouched.
void ShowChartExport(charts::TChart& chart, QWidget* owner, TUserPreferences& preferences) {
    charts::TExportChoice start;
    const QString suffix = preferences.Value(kFormatKey).toString();
    // An empty or unknown stored suffix matches no format, so start.format keeps the dialog's
    // default.
    for (const charts::TExportFormatInfo& info : charts::ExportFormats())
        if (info.suffix == suffix)
            start.format = info.format;
    // A folder that has gone since is not offered.
    const QString folder = preferences.Value(kFolderKey).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        start.folder = folder;
    const std::optional<charts::TExportChoice> saved =
        charts::ShowChartExportDialog(chart, owner, start);
    if (!saved)
        return;
    // The format is kept by its suffix, which is what the lookup above matches on the next export.
    preferences.SetValue(kFormatKey, charts::ExportFormatInfo(*saved->format).suffix);
    preferences.SetValue(kFolderKey, saved->folder);
    preferences.Save();
}

} // namespace kuvar
