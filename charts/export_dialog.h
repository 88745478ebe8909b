// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chart_export.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <optional>

namespace kuvar::charts {

class TChart;

// The format and the folder of an export: what the dialog offers first, and what it last wrote.
struct TExportChoice {
    std::optional<TExportFormat> format; // none: the first format, PNG
    QString folder;                      // empty: the home folder
};

// Saves a chart as a picture or its data as text, to a file chosen in a file dialog or typed.
class TChartExportDialog : public QDialog {
    Q_OBJECT
public:
    TChartExportDialog(TChart& chart, QWidget* owner, const TExportChoice& start = {});

    // Asks the operator for a file name; replaceable so that the dialog runs without one.
    std::function<QString(QWidget* parent, const QString& filter, const QString& suggested)>
        chooseFile;

    TExportFormat Format() const;
    // The data formats write every point kept, or with "only the points in view" ticked those
    // of the view; a picture is always of the view.
    TExportRange Range() const;
    QCheckBox* InViewBox() const { return inView_; }
    // Writes the file named in the path box; a failure is shown in the dialog. True when written.
    bool Save();
    // The format and folder of the last file written, if one was.
    const std::optional<TExportChoice>& LastSaved() const { return lastSaved_; }

private:
    void Browse();
    void FormatChanged();
    void FitPath();

    TChart& chart_;
    QComboBox* format_;
    QCheckBox* inView_;
    QLineEdit* path_;
    QPushButton* browse_;
    QPushButton* save_;
    QLabel* status_;
    std::optional<TExportChoice> lastSaved_;
};

// Opens the export dialog for chart modally, owned by owner, offering start first, and frees it
// when it closes. Gives the format and folder of the last file written, if one was.
std::optional<TExportChoice> ShowChartExportDialog(TChart& chart, QWidget* owner,
                                                   const TExportChoice& start = {});

} // namespace kuvar::charts
