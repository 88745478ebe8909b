// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chart_export.h"

#include "charts/chart.h"
#include "charts/long_task.h"

#include "base/safe_file.h"
#include "base/time_text.h"

#include <QBuffer>
#include <QImage>
#include <QPdfWriter>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace kuvar::charts {
namespace {

// Rows written between two looks at the progress.
constexpr qint64 kRowsPerPiece = 16384;

// Writes value in decimal through std::to_chars: 24 chars hold any qint64, the longest being the
// 20 of its minimum, so the conversion succeeds; were it to fail, nothing at all is appended. For
// example, -42 appends "-42".
void AppendInteger(qint64 value, QByteArray& out) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end - buffer : 0);
}

// Whole numbers as integers (the shortest form would write 100000 as 1e+05), others in the
// shortest form that reads back to the same double.
void AppendNumber(double value, QByteArray& out) {
    // A whole number under 1e15 in magnitude fits exactly in a qint64 and is written as one, so
    // 100000.0 becomes "100000". NaN never equals its trunc, and an infinity fails the bound, so
    // both take the shortest-form path below.
    if (value == std::trunc(value) && std::abs(value) < 1e15) {
        AppendInteger(static_cast<qint64>(value), out);
        return;
    }
    // 32 chars hold the longest shortest-form double (sign, 17 digits, point and exponent).
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end - buffer : 0);
}

// With a tab separator, tabs and newlines in the text become spaces and nothing is quoted. With
// any other separator, text holding the separator, a quote or a newline is wrapped in quotes with
// its quotes doubled. For example, with ',' the text a"b,c becomes "a""b,c".
QString Field(const QString& text, QChar separator) {
    if (separator == QLatin1Char('\t')) {
        QString plain = text;
        return plain.replace(QLatin1Char('\t'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// Built once, on the first call; the order is the one offered to the operator, pictures first.
const std::vector<TExportFormatInfo>& ExportFormats() {
    static const std::vector<TExportFormatInfo> formats = {
        {TExportFormat::Png, QStringLiteral("PNG picture"), QStringLiteral("png")},
        {TExportFormat::Jpeg, QStringLiteral("JPEG picture"), QStringLiteral("jpg")},
        {TExportFormat::Bmp, QStringLiteral("BMP picture"), QStringLiteral("bmp")},
        {TExportFormat::Pdf, QStringLiteral("PDF document"), QStringLiteral("pdf")},
        {TExportFormat::Csv, QStringLiteral("CSV data"), QStringLiteral("csv")},
        {TExportFormat::Text, QStringLiteral("Text data (tab-separated)"), QStringLiteral("txt")},
    };
    return formats;
}

const TExportFormatInfo& ExportFormatInfo(TExportFormat format) {
    const auto& formats = ExportFormats();
    // The result is dereferenced without an end check: each of the six TExportFormat values has an
    // entry in the table, so the search always finds one.
    return *std::find_if(formats.begin(), formats.end(),
                         [format](const TExportFormatInfo& f) { return f.format == format; });
}

// The longest line's length; the times column is not counted, and with no lines there are 0 rows.
qint64 TChartData::Rows() const {
    qint64 rows = 0;
    for (const THistoryColumn::TSnapshot& line : lines) {
        rows = std::max(rows, line.Size());
    }
    return rows;
}

// Starts from Rows() so that a chart without lines gives 0. For lines whose kept points begin at
// 100 and 250 in 300 rows, the first row is 100.
qint64 TChartData::FirstRow() const {
    qint64 first = Rows();
    for (const THistoryColumn::TSnapshot& line : lines) {
        first = std::min(first, line.First());
    }
    return first;
}

// A negative to means every row; otherwise to is clamped to Rows() so a view past the data writes
// only what exists.
qint64 TChartData::End() const {
    return to < 0 ? Rows() : std::min(to, Rows());
}

TChartData ChartData(const TChart& chart, TExportRange range) {
    TChartData data;
    // The view's fractional bounds are rounded inward to whole point numbers. For a view of
    // -2.5..7.3, from is 0 and to is 8, i.e. rows 0 to 7; to never falls below from.
    if (range == TExportRange::InView) {
        const double first = chart.BottomAxis().Minimum();
        const double last = chart.BottomAxis().Maximum();
        data.from = std::max<qint64>(0, static_cast<qint64>(std::ceil(first)));
        data.to = std::max(data.from, static_cast<qint64>(std::floor(last)) + 1);
    }
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        data.titles << chart.Series(i).Title();
        data.lines.push_back(chart.Series(i).Values().Snapshot());
    }
    data.times = chart.Times().Snapshot();
    // Rows before the first one kept were forgotten at the history's limit.
    data.from = std::max(data.from, data.FirstRow());
    // from may have risen past to (a view over forgotten rows); to is raised with it so the range
    // is empty rather than inverted. For example, from 100 with to 8 gives to 100 and no rows.
    if (data.to >= 0)
        data.to = std::max(data.to, data.from);
    return data;
}

namespace {

// One CRLF-ended row encoded as UTF-8: "X", each line title made into a field, then "Time".
QByteArray HeaderRow(const TChartData& data, QChar separator) {
    QString header = QStringLiteral("X");
    for (const QString& title : data.titles) {
        header += separator + Field(title, separator);
    }
    header += separator + QStringLiteral("Time") + QLatin1String("\r\n");
    return header.toUtf8();
}

// Each row holds its index, then a field per line (left empty where the line is shorter), then the
// time. The separator is a single byte, so rows are built as raw bytes without going through
// QString.
void AppendRows(const TChartData& data, char separator, qint64 from, qint64 to, QByteArray& out,
                TIsoTimeText& timeText) {
    for (qint64 row = from; row < to; ++row) {
        AppendInteger(row, out);
        for (const THistoryColumn::TSnapshot& line : data.lines) {
            out += separator;
            if (row < line.Size()) {
                AppendNumber(line.At(row), out);
            }
        }
        out += separator;
        if (row < data.times.Size()) {
            const double ms = data.times.At(row);
            // Rows without a time hold NaN in the column and get an empty field.
            if (std::isfinite(ms)) {
                timeText.Append(static_cast<qint64>(ms), out);
            }
        }
        out += "\r\n";
    }
}

} // namespace

// Exports the whole range in one buffer on the calling thread, with no progress or cancellation.
QString ChartDataText(const TChart& chart, QChar separator) {
    const TChartData data = ChartData(chart);
    QByteArray text = HeaderRow(data, separator);
    TIsoTimeText timeText;
    AppendRows(data, separator.toLatin1(), data.from, data.End(), text, timeText);
    return QString::fromUtf8(text);
}

// Rows go out in pieces of kRowsPerPiece, the header riding in the first. For rows 0..40000 the
// pieces end at 16384, 32768 and 40000, and progress reports those counts. A file error becomes an
// EChartExportError.
bool WriteChartData(const TChartData& data, const QString& path, QChar separator,
                    TTaskProgress* progress) {
    try {
        TSafeFileWriter file(path);
        const qint64 rows = data.End();
        if (progress) {
            progress->SetTotal(rows - data.from);
        }
        QByteArray piece = HeaderRow(data, separator);
        TIsoTimeText timeText;
        for (qint64 row = data.from; row < rows; row += kRowsPerPiece) {
            // Checked before each piece; Cancel drops what the writer holds so nothing is left
            // under path.
            if (progress && progress->Cancelled()) {
                file.Cancel();
                return false;
            }
            AppendRows(data, separator.toLatin1(), row, std::min(rows, row + kRowsPerPiece), piece,
                       timeText);
            file.Write(piece);
            piece.clear();
            if (progress) {
                progress->SetDone(std::min(rows, row + kRowsPerPiece) - data.from);
            }
        }
        // Empty after the loop unless there were no rows, in which case this writes the header
        // alone.
        file.Write(piece);
        // A cancellation during the last piece is still honoured before the commit.
        if (progress && progress->Cancelled()) {
            file.Cancel();
            return false;
        }
        file.Commit();
        return true;
    } catch (const EFileError& e) {
        throw EChartExportError(e.what());
    }
}

namespace {

// The chart as a picture file's bytes: rendered at its present size, 96 dots per inch.
QByteArray PictureBytes(TChart& chart, const char* format, int quality) {
    // Renders at the widget's present size with scale 1; 96 dpi is about 3779 dots per meter.
    QImage picture = chart.toPixmap(0, 0, 1.0).toImage();
    const int dotsPerMeter = static_cast<int>(96 / 0.0254);
    picture.setDotsPerMeterX(dotsPerMeter);
    picture.setDotsPerMeterY(dotsPerMeter);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A null image (e.g. a zero-sized chart) is reported as a failure, as is an encoder error.
    if (picture.isNull() || !picture.save(&buffer, format, quality))
        throw EChartExportError(
            QStringLiteral("Cannot draw the chart as %1").arg(QLatin1String(format)).toStdString());
    return buffer.data();
}

// The chart as a one-page PDF document of its present size, its lines drawn as vectors.
QByteArray PdfBytes(TChart& chart) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(chart.Title());
        writer.setResolution(chart.logicalDpiX());
        // A page of exactly the chart's size with no margins; setWindow below maps the chart's
        // pixel coordinates onto it.
        QPageLayout page(
            QPageSize(chart.size(), QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        page.setMode(QPageLayout::FullPageMode);
        writer.setPageLayout(page);
        QCPPainter painter;
        if (!painter.begin(&writer))
            throw EChartExportError("Cannot draw the chart as PDF");
        // Vectorized with no cached pixmaps, so the lines reach the PDF as paths rather than
        // bitmaps.
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        painter.setWindow(QRect(QPoint(0, 0), chart.size()));
        chart.toPainter(&painter);
        painter.end();
    }
    return buffer.data();
}

// PNG and BMP use the encoder's default quality, JPEG 95; data formats return empty bytes, since
// ExportChart writes them separately.
QByteArray ExportBytes(TChart& chart, TExportFormat format) {
    switch (format) {
    case TExportFormat::Png:
        return PictureBytes(chart, "PNG", -1);
    case TExportFormat::Jpeg:
        return PictureBytes(chart, "JPG", 95);
    case TExportFormat::Bmp:
        return PictureBytes(chart, "BMP", -1);
    case TExportFormat::Pdf:
        return PdfBytes(chart);
    case TExportFormat::Csv:
    case TExportFormat::Text:
        break;
    }
    return QByteArray();
}

QChar Separator(TExportFormat format) {
    return format == TExportFormat::Csv ? QLatin1Char(',') : QLatin1Char('\t');
}

bool IsData(TExportFormat format) {
    return format == TExportFormat::Csv || format == TExportFormat::Text;
}

} // namespace

bool IsDataFormat(TExportFormat format) {
    return IsData(format);
}

void ExportChart(TChart& chart, const QString& path, TExportFormat format, TExportRange range) {
    if (IsData(format)) {
        // Without a progress WriteChartData either returns true or throws, so its result needs no
        // check.
        WriteChartData(ChartData(chart, range), path, Separator(format));
        return;
    }
    try {
        // Opened first, so that a target that is not a regular file is refused before drawing.
        TSafeFileWriter file(path);
        const QByteArray bytes = ExportBytes(chart, format);
        // Drawing a picture lays the chart out at the picture's size; put the screen back.
        chart.RequestRepaint();
        file.Write(bytes);
        file.Commit();
    } catch (const EFileError& e) {
        throw EChartExportError(e.what());
    }
}

bool ExportChartWithProgress(TChart& chart, const QString& path, TExportFormat format,
                             QWidget* owner, TExportRange range) {
    // Pictures are drawn on the UI thread at once and cannot be cancelled.
    if (!IsData(format)) {
        ExportChart(chart, path, format, range);
        return true;
    }
    // Taken here, on the UI thread: the worker reads only what the chart held at this moment.
    const TChartData data = ChartData(chart, range);
    const QChar separator = Separator(format);
    return RunLongTask(
        owner, QObject::tr("Exporting %1 rows").arg(data.End() - data.from),
        [&](TTaskProgress& progress) { return WriteChartData(data, path, separator, &progress); });
}

} // namespace kuvar::charts
