// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/export_dialog.h"

#include "charts/chart.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace kuvar::charts {

// The widgets are children of the dialog and are freed with it. The start folder and the chart's
// title make the first file path.
TChartExportDialog::TChartExportDialog(TChart& chart, QWidget* owner, const TExportChoice& start)
    : QDialog(owner), chart_(chart), format_(new QComboBox(this)),
      inView_(new QCheckBox(tr("Only the points in view"), this)), path_(new QLineEdit(this)),
      browse_(new QPushButton(tr("Browse..."), this)), save_(new QPushButton(tr("Save"), this)),
      status_(new QLabel(this)) {
    setWindowTitle(tr("Export Chart"));
    setModal(true);
    // The default asks with Qt's save dialog; replacing the member lets the dialog run without
    // one.
    chooseFile = [](QWidget* parent, const QString& filter, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, tr("Save Chart"), suggested, filter);
    };
    format_->setObjectName(QStringLiteral("cbExportFormat"));
    format_->setAccessibleName(tr("Format"));
    for (const TExportFormatInfo& f : ExportFormats())
        format_->addItem(f.caption, static_cast<int>(f.format));
    // An unknown start format gives findData -1, which max turns into the first entry.
    if (start.format)
        format_->setCurrentIndex(std::max(0, format_->findData(static_cast<int>(*start.format))));
    inView_->setObjectName(QStringLiteral("cbExportInView"));
    path_->setObjectName(QStringLiteral("edExportFile"));
    path_->setAccessibleName(tr("File"));
    browse_->setObjectName(QStringLiteral("btExportBrowse"));
    save_->setObjectName(QStringLiteral("btExportSave"));
    status_->setObjectName(QStringLiteral("lbExportStatus"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(tr("Format"), format_);
    form->addRow(QString(), inView_);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(path_, 1);
    fileRow->addWidget(browse_);
    form->addRow(tr("File"), fileRow);
    layout->addLayout(form);
    layout->addWidget(status_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(save_, QDialogButtonBox::ActionRole);
    // Close rejects the dialog, while Save is an action button that leaves it open for further
    // exports.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(browse_, &QPushButton::clicked, this, &TChartExportDialog::Browse);
    connect(save_, &QPushButton::clicked, this, &TChartExportDialog::Save);
    connect(format_, &QComboBox::currentIndexChanged, this, &TChartExportDialog::FormatChanged);
    // setText emits textChanged too, so the box is resized for every path the dialog sets itself.
    connect(path_, &QLineEdit::textChanged, this, &TChartExportDialog::FitPath);
    // A result names the file it was for: once the choice changes it is stale.
    connect(path_, &QLineEdit::textEdited, status_, &QLabel::clear);
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An untitled chart is saved as "chart" plus the format's suffix in the start folder, or in
    // the home folder when none is given.
    const QString base = chart_.Title().isEmpty() ? QStringLiteral("chart") : chart_.Title();
    const QDir folder = start.folder.isEmpty() ? QDir::home() : QDir(start.folder);
    path_->setText(folder.filePath(base + QLatin1Char('.') + ExportFormatInfo(Format()).suffix));
    // The tick box is enabled only for data formats; a picture is always of the view.
    inView_->setEnabled(IsDataFormat(Format()));
}

TExportRange TChartExportDialog::Range() const {
    return inView_->isChecked() ? TExportRange::InView : TExportRange::Whole;
}

void TChartExportDialog::FitPath() {
    // Wide enough to read the whole path, up to most of the screen.
    const int wanted = path_->fontMetrics().horizontalAdvance(path_->text()) +
                       path_->fontMetrics().averageCharWidth() * 4;
    const QScreen* screen = this->screen();
    const int limit = screen ? screen->availableGeometry().width() * 2 / 3 : 800;
    // The box is at least 200 pixels wide and at most two thirds of the screen's width, or 800
    // pixels when the dialog has no screen.
    path_->setMinimumWidth(std::clamp(wanted, 200, std::max(200, limit)));
    adjustSize();
}

TExportFormat TChartExportDialog::Format() const {
    return static_cast<TExportFormat>(format_->currentData().toInt());
}

void TChartExportDialog::FormatChanged() {
    status_->clear();
    inView_->setEnabled(IsDataFormat(Format()));
    // Keep the file name's suffix in step with the chosen format.
    QFileInfo info(path_->text());
    // An empty path stays empty rather than becoming a bare suffix.
    if (path_->text().isEmpty())
        return;
    const QString suffix = ExportFormatInfo(Format()).suffix;
    // completeBaseName drops only the last suffix: "a.b.png" keeps "a.b" and takes the new suffix,
    // in the same folder.
    path_->setText(info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + suffix));
}

void TChartExportDialog::Browse() {
    const TExportFormatInfo& info = ExportFormatInfo(Format());
    const QString filter = QStringLiteral("%1 (*.%2)").arg(info.caption, info.suffix);
    const QString chosen = chooseFile(this, filter, path_->text());
    // An empty answer means the file dialog was cancelled; the path stays as it was.
    if (chosen.isEmpty())
        return;
    // The format's suffix is added only when the chosen name has none.
    path_->setText(QFileInfo(chosen).suffix().isEmpty() ? chosen + QLatin1Char('.') + info.suffix
                                                        : chosen);
    Save();
}

bool TChartExportDialog::Save() {
    try {
        // A blank name is raised like any export error, so it reaches the status label through the
        // same catch.
        if (path_->text().trimmed().isEmpty())
            throw EChartExportError(tr("Choose a file name.").toStdString());
        if (!ExportChartWithProgress(chart_, path_->text(), Format(), this, Range())) {
            status_->setText(tr("Cancelled: %1 not written").arg(path_->text()));
            return false;
        }
        status_->setText(tr("Saved %1").arg(path_->text()));
        // The folder is stored absolute, so a relative path still gives a usable start folder next
        // time.
        lastSaved_ = TExportChoice{Format(), QFileInfo(path_->text()).absolutePath()};
        return true;
    } catch (const std::exception& e) {
        status_->setText(QString::fromStdString(e.what()));
        return false;
    }
}

std::optional<TExportChoice> ShowChartExportDialog(TChart& chart, QWidget* owner,
                                                   const TExportChoice& start) {
    // The dialog lives on the stack and is freed when this returns; closing without saving gives
    // nullopt.
    TChartExportDialog dialog(chart, owner, start);
    dialog.exec();
    return dialog.LastSaved();
}

} // namespace kuvar::charts
