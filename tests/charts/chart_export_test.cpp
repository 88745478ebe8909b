// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chart_window.h"
#include "charts/export_dialog.h"
#include "charts/strip_chart.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace kuvar;

using charts::ExportChart;
using charts::TExportFormat;

namespace {

// Local time is UTC for the test, so that the times read the same everywhere.
class TUtc {
public:
    // Remembers whether TZ was set at all, not just its value, so the destructor can tell an unset
    // zone from an empty one; tzset makes the C library reread TZ at once.
    TUtc() {
        if (const char* old = std::getenv("TZ")) {
            saved_ = old;
            had_ = true;
        }
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    // Puts the zone back as it was (restored or removed) and calls tzset again so later tests
    // format times in the original zone.
    ~TUtc() {
        had_ ? ::setenv("TZ", saved_.c_str(), 1) : ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

// 2026-12-11T08:15:02.123Z
constexpr qint64 kT0 = 1796976902123;

// Members are built in declaration order: utc first, so every time below is formatted in UTC, and
// page before strip, so the chart's parent exists when strip is built and is destroyed after it.
class ChartExportTest : public ::testing::Test {
protected:
    // Three rows with times, the last one a second later, and a fourth without one.
    ChartExportTest() : strip(charts::AcStripChartConfig(), &page) {
        // Gives the chart a real size, which the picture tests compare the written image against.
        page.resize(840, 610);
        qint64 at = kT0;
        // Three timed rows at kT0, kT0 + 500 and kT0 + 1000 ms, which read 08:15:02.123,
        // 08:15:02.623 and 08:15:03.123 in the expected text.
        for (double y : {1.5, -2.0, 0.1}) {
            charts::AppendChartPoints(strip.Chart(), {y, y * 2, y * 3}, 300, at);
            at += 500;
        }
        // Row 3 has no time, so its Time column stays empty; 200000 checks that whole numbers are
        // not written as 2e+05.
        charts::AppendChartPoints(strip.Chart(), {200000, -7, 1e-3}, 300);
    }
    TUtc utc;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A file that cannot be opened reads as empty, so the comparison fails instead of the test
    // stopping.
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QWidget page;
    charts::TStripChart strip;
};

TEST_F(ChartExportTest, PicturesAreWrittenAtTheChartsSizeAndTheChartStaysAsItWas) {
    struct Case {
        TExportFormat format;
        const char* name;
    } cases[] = {{TExportFormat::Png, "c.png"},
                 {TExportFormat::Jpeg, "c.jpg"},
                 {TExportFormat::Bmp, "c.bmp"}};
    // Size and key range are taken before exporting, to show that drawing a picture neither
    // resizes nor rescrolls the chart.
    const QSize size = strip.Chart().size();
    const QCPRange keys = strip.Chart().xAxis->range();
    for (const Case& c : cases) {
        ExportChart(strip.Chart(), Path(c.name), c.format);
        QImage picture(Path(c.name));
        ASSERT_FALSE(picture.isNull()) << c.name;
        EXPECT_EQ(picture.size(), size) << c.name;
        // The gradient background is dark: black and navy only.
        const QColor corner = picture.pixelColor(1, 1);
        // A sum below 40 accepts black or navy and leaves room for JPEG's lossy colours.
        EXPECT_LT(corner.red() + corner.green(), 40) << c.name;
        EXPECT_EQ(strip.Chart().size(), size);
        EXPECT_EQ(strip.Chart().xAxis->range(), keys);
    }
    ExportChart(strip.Chart(), Path("c.pdf"), TExportFormat::Pdf);
    // A PDF is checked only by its leading signature.
    EXPECT_TRUE(Read(Path("c.pdf")).startsWith("%PDF")) << "a PDF document";
}

TEST_F(ChartExportTest, DataIsWrittenAsCsvAndTabSeparatedText) {
    ExportChart(strip.Chart(), Path("d.csv"), TExportFormat::Csv);
    // The existing columns keep their names and places; the time comes last. Whole numbers stay
    // whole (not 2e+05).
    EXPECT_EQ(Read(Path("d.csv")).toStdString(),
              std::string("X,AccX,AccY,AccZ,Time\r\n"
                          "0,1.5,3,4.5,2026-12-11T08:15:02.123+00:00\r\n"
                          "1,-2,-4,-6,2026-12-11T08:15:02.623+00:00\r\n"
                          "2,0.1,0.2,0.30000000000000004,2026-12-11T08:15:03.123+00:00\r\n"
                          "3,200000,-7,0.001,\r\n"));
    ExportChart(strip.Chart(), Path("d.txt"), TExportFormat::Text);
    EXPECT_EQ(Read(Path("d.txt")).toStdString(),
              std::string("X\tAccX\tAccY\tAccZ\tTime\r\n"
                          "0\t1.5\t3\t4.5\t2026-12-11T08:15:02.123+00:00\r\n"
                          "1\t-2\t-4\t-6\t2026-12-11T08:15:02.623+00:00\r\n"
                          "2\t0.1\t0.2\t0.30000000000000004\t2026-12-11T08:15:03.123+00:00\r\n"
                          "3\t200000\t-7\t0.001\t\r\n"));
}

TEST_F(ChartExportTest, ShorterLinesAndTitlesWithTheSeparatorStayInTheirColumns) {
    // A title holding the separator and quotes must be quoted with its quotes doubled; the emptied
    // series leaves an empty column, and series 2's extra value makes row 4 with only AccZ and no
    // time.
    strip.Chart().Series(1).SetTitle(QStringLiteral("Acc,\"Y\""));
    strip.Chart().Series(0).Clear();
    strip.Chart().Series(2).Add(9);
    EXPECT_EQ(charts::ChartDataText(strip.Chart(), QLatin1Char(',')).toStdString(),
              std::string("X,AccX,\"Acc,\"\"Y\"\"\",AccZ,Time\r\n"
                          "0,,3,4.5,2026-12-11T08:15:02.123+00:00\r\n"
                          "1,,-4,-6,2026-12-11T08:15:02.623+00:00\r\n"
                          "2,,0.2,0.30000000000000004,2026-12-11T08:15:03.123+00:00\r\n"
                          "3,,-7,0.001,\r\n"
                          "4,,,9,\r\n"));
}

// With "only the points in view" the data formats hold the rows of the view, point numbers and
// times as in the whole export; pictures cannot be narrowed and leave the box disabled.
TEST_F(ChartExportTest, DialogWritesOnlyThePointsInViewWhenAsked) {
    // Brings the chart to 1000 rows; point i is timed kT0 + 10000 + i ms, so row 4 (i = 0) reads
    // 08:15:12.123.
    for (int i = 0; i < 996; ++i)
        charts::AppendChartPoints(strip.Chart(), {double(i), 0, 0}, 300, kT0 + 10'000 + i);
    strip.Navigation().Hold();
    strip.Navigation().ScrollTo(3.5);
    strip.Navigation().ZoomPoints(2.0 / 300, 3.5); // about 3.5 .. 13.5: rows 4 to 13
    ASSERT_DOUBLE_EQ(strip.Chart().BottomAxis().Minimum(), 3.5);
    charts::TChartExportDialog dialog(strip.Chart(), &page);
    auto* format = dialog.findChild<QComboBox*>(QStringLiteral("cbExportFormat"));
    auto* inView = dialog.findChild<QCheckBox*>(QStringLiteral("cbExportInView"));
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("edExportFile"));
    ASSERT_TRUE(format && inView && file);
    // Pictures cannot be narrowed to the view, so the box is disabled for PNG and enabled again
    // for CSV.
    format->setCurrentIndex(format->findText(QStringLiteral("PNG picture")));
    EXPECT_FALSE(inView->isEnabled());
    format->setCurrentIndex(format->findText(QStringLiteral("CSV data")));
    EXPECT_TRUE(inView->isEnabled());
    inView->setChecked(true);
    file->setText(Path("view.csv"));
    ASSERT_TRUE(dialog.Save());
    const QList<QByteArray> rows = Read(Path("view.csv")).split('\n');
    // Splitting on the newline leaves one empty element after the last CRLF, hence the extra 1.
    ASSERT_EQ(rows.size(), 1 + 10 + 1) << "header, rows 4 to 13, and the end of the last line";
    EXPECT_EQ(rows[0], "X,AccX,AccY,AccZ,Time\r");
    EXPECT_TRUE(rows[1].startsWith("4,0,0,0,2026-12-11T08:15:12.123+00:00"))
        << rows[1].toStdString();
    EXPECT_TRUE(rows[10].startsWith("13,9,0,0,")) << rows[10].toStdString();

    inView->setChecked(false);
    file->setText(Path("whole.csv"));
    ASSERT_TRUE(dialog.Save());
    // The whole export has the header plus all 1000 rows, whatever the view.
    EXPECT_EQ(Read(Path("whole.csv")).count('\n'), 1 + 1000);
}

TEST_F(ChartExportTest, UnwritableFileIsReported) {
    const QString missing = Path("no/such/folder/d.csv");
    // A data format and a picture format must both report the missing folder by throwing.
    for (TExportFormat format : {TExportFormat::Csv, TExportFormat::Png})
        EXPECT_THROW(ExportChart(strip.Chart(), missing, format), charts::EChartExportError);
}

TEST_F(ChartExportTest, DialogSavesTheChosenFormatToTheChosenFile) {
    charts::TChartExportDialog dialog(strip.Chart(), &page);
    auto* format = dialog.findChild<QComboBox*>(QStringLiteral("cbExportFormat"));
    auto* browse = dialog.findChild<QPushButton*>(QStringLiteral("btExportBrowse"));
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("lbExportStatus"));
    ASSERT_TRUE(format && browse && status);
    format->setCurrentIndex(format->findText(QStringLiteral("CSV data")));
    QString offeredFilter;
    // Replacing chooseFile keeps a real file dialog from opening and captures the filter the
    // dialog offers for the chosen format.
    dialog.chooseFile = [&](QWidget*, const QString& filter, const QString&) {
        offeredFilter = filter;
        return Path("chosen"); // without a suffix: the format's is added
    };
    browse->click();
    EXPECT_EQ(offeredFilter, QStringLiteral("CSV data (*.csv)"));
    EXPECT_TRUE(Read(Path("chosen.csv")).startsWith("X,AccX,AccY,AccZ,Time\r\n0,1.5,"));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Saved"))) << status->text().toStdString();

    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("edExportFile"));
    file->setText(Path("no/such/folder/x.csv"));
    // Save reports failure by returning false and by the status text, not by throwing.
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Cannot write")));
}

} // namespace
