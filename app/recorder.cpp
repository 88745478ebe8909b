// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recorder.h"

#include "app/link_controller.h"
#include "app/user_preferences.h"
#include "app/window_panels.h"
#include "base/guard.h"
#include "base/time_text.h"
#include "modules/page_builder.h"
#include "protocol/messages.h"

#include "kuvar_version.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <chrono>

namespace kuvar {

namespace {

// Key under which the preferences keep the folder of the last chosen file; it feeds SuggestedPath
// and is updated after each choice.
const QString kRecordingFolderKey = QStringLiteral("Recording/Folder");
// Progress, lost-row reports and finished files are checked four times a second while a recording
// is on or a file is still closing.
constexpr int kPollMs = 250;
const QColor kRecordingRed{0xFF, 0x30, 0x30};

} // namespace

// chooseFile defaults to a save dialog and can be replaced. The constructor registers this object
// as the link's record sink and the destructor clears it, so the link must outlive the recorder.
TRecorder::TRecorder(TLinkController& link, TUserPreferences& preferences, TAbColBitBtn* button,
                     QLabel* label, QLabel* info, QWidget* dialogParent,
                     std::function<bool()> gyShown, std::function<void(const QString&)> showStatus)
    : link_(link), preferences_(preferences), button_(button), label_(label), info_(info),
      dialogParent_(dialogParent), gyShown_(std::move(gyShown)),
      showStatus_(std::move(showStatus)) {
    chooseFile = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, tr("Record to"), suggested,
                                            tr("CSV files (*.csv)"));
    };
    poll_.setInterval(kPollMs);
    ConnectGuarded(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    link_.SetRecordSink(this);
}

// The sink is cleared first, so no row arrives while the files are torn down. Endings still in
// finishing_ are dropped without any report.
TRecorder::~TRecorder() {
    link_.SetRecordSink(nullptr);
    // The files end here, each with every row handed over.
    file_.reset();
    finishing_.clear();
}

QString TRecorder::Path() const {
    return file_ ? file_->Path() : QString();
}

QString TRecorder::SuggestedPath() const {
    return OfferedPath(preferences_, kRecordingFolderKey, QStringLiteral("kuvar"),
                       QStringLiteral("csv"));
}

// The button toggles. A press while recording stops it; otherwise it needs an open port and a
// chosen path. A cancelled dialog gives an empty path: nothing starts and the folder is not kept.
void TRecorder::btRecordClick() {
    if (Recording()) {
        Stop();
        return;
    }
    if (!link_.PortOpen()) {
        link_.ShowMessage(protocol::kOpenComPort);
        return;
    }
    const QString path = chooseFile(dialogParent_, SuggestedPath());
    if (path.isEmpty()) {
        return;
    }
    KeepFolderOf(preferences_, kRecordingFolderKey, path);
    Start(path);
}

// Every line ends in CRLF, and the last one names the columns that each row fills. The baud rate
// and the port are taken at the time of the start.
QByteArray TRecorder::Header() const {
    const std::uint32_t baud = link_.LineRate();
    QByteArray h;
    h += "# KUVAR recording\r\n";
    h += "# program: kuvar " KUVAR_VERSION "\r\n";
    // Always one line, whatever the name holds; the lines' count stays for readers that skip it.
    h += "# port: ";
    TRecordingFile::AppendText(link_.PortName(), h);
    h += "\r\n";
    h += "# baud rate: " + QByteArray::number(baud) + "\r\n";
    h += "# started: ";
    // On the clock of the rows' times, so that the start reads as they do.
    TIsoTimeText().Append(link_.Clock().Now().unixMs, h);
    h += "\r\n";
    h += "# time: when the reply's last byte arrived or the frame was sent, ISO 8601 local time "
         "with milliseconds and UTC offset\r\n";
    h += "# kind: frame (a measurement frame as the displays show it), reply (any other reply), "
         "sent (a frame the window sent), lost (rows the disk could not take; raw: how many), "
         "link (raw: Device disconnected (port). when the device went away, Reconnected (port). "
         "when it was open again)\r\n";
    h += "# page: AC (KUVAR-AC) or GY (KUVAR-GY)\r\n";
    h += "# unit: of value1..value3: mg (AC), deg (GY angles) or mdeg/s (GY rates)\r\n";
    h += "# value1, value2, value3: AC AccX, AccY, AccZ; GY Roll, Pitch, Yaw; after the offsets "
         "and the scale, as the displays show them\r\n";
    h += "# raw: the reply as received without its checksum characters, or the frame as sent "
         "without its CR (quoted where it holds a comma, a quote or a control byte)\r\n";
    h += "time,kind,page,unit,value1,value2,value3,raw\r\n";
    return h;
}

// Any running recording is stopped first. If the file cannot be created, the failure is reported
// and nothing else changes: file_ stays empty and the poll does not start.
void TRecorder::Start(const QString& path) {
    if (Recording()) {
        Stop();
    }
    try {
        file_ = std::make_unique<TRecordingFile>(path, Header());
    } catch (const EFileError& e) {
        ReportStopped(e.Why(), path);
        return;
    }
    // The counters are reset only once the file exists, so a failed start leaves the state of the
    // earlier recording alone.
    lostReported_ = 0;
    awaitingDevice_ = false;
    length_.start();
    // The button's own hint and description are saved before ShowState changes them, so
    // ShowProgress can restore them when the recording ends.
    buttonHint_ = button_->toolTip();
    buttonDescription_ = button_->accessibleDescription();
    poll_.start();
    ShowState();
    showStatus_(QStringLiteral("Recording to %1").arg(path));
}

void TRecorder::Stop() {
    StopFor(QString());
}

// Without a file this does nothing, so a second stop (PortClosed after the press, say) has no
// effect. The file moves to finishing_ together with its reason and length, and the poll reports
// it once the file is done.
void TRecorder::StopFor(const QString& why) {
    if (!file_) {
        return;
    }
    file_->Finish();
    // The length is taken now, so the reported duration leaves out the time the file takes to
    // close.
    finishing_.push_back(TEnding{std::move(file_), why, length_.elapsed()});
    awaitingDevice_ = false;
    ShowState();
}

// 1 gives "1 row"; 0 and 2 give "0 rows" and "2 rows".
QString TRecorder::RowsText(qint64 rows) {
    return QStringLiteral("%1 %2").arg(rows).arg(rows == 1 ? QStringLiteral("row")
                                                           : QStringLiteral("rows"));
}

// Hours do not wrap: 3,725,000 ms is 3725 s, which gives "1:02:05", and 90,000,000 ms gives
// "25:00:00".
QString TRecorder::DurationText(qint64 ms) {
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void TRecorder::Poll() {
    // A report is made only when the lost count has grown, and it gives the total so far, not the
    // increase.
    if (file_ && file_->RowsLost() > lostReported_) {
        lostReported_ = file_->RowsLost();
        Report(QStringLiteral("Recording: %1 rows lost, the disk did not keep up (%2)")
                   .arg(lostReported_)
                   .arg(file_->Path()));
    }
    // A file that reports Done while still current is ended like a stop with no reason.
    if (file_ && file_->Done()) {
        Stop();
    }
    // Each ending is told once its file is closed, so that "saved" is true when it shows.
    for (auto it = finishing_.begin(); it != finishing_.end();) {
        const TRecordingFile& ended = *it->file;
        if (!ended.Done()) {
            ++it;
            continue;
        }
        // The file's own failure comes before the reason for the stop; only an ending with neither
        // is reported as saved, with its row count and length.
        const QString failure = ended.Failure();
        if (!failure.isEmpty()) {
            ReportStopped(failure, ended.Path());
        } else if (!it->why.isEmpty()) {
            ReportStopped(it->why, ended.Path());
        } else {
            showStatus_(
                QStringLiteral("Recording saved: %1 (%2, %3)")
                    .arg(ended.Path(), RowsText(ended.RowsWritten()), DurationText(it->lengthMs)));
        }
        it = finishing_.erase(it);
    }
    // The poll stops only once nothing is left to watch; the next Start starts it again.
    if (!file_ && finishing_.empty()) {
        poll_.stop();
    }
    ShowProgress();
}

void TRecorder::ShowState() {
    button_->SetChecked(Recording());
    modules::SetLabelColour(label_, Recording() ? kRecordingRed : kGreen);
    ShowProgress();
}

// Without a file, the saved hint is restored and the label hidden only once, because the check
// keeps later polls from touching the widgets again.
void TRecorder::ShowProgress() {
    if (!file_) {
        if (!info_->isHidden() || !info_->text().isEmpty()) {
            info_->hide();
            info_->clear();
            info_->setToolTip(QString());
            button_->setToolTip(buttonHint_);
            button_->setAccessibleDescription(buttonDescription_);
        }
        return;
    }
    const QString length = DurationText(length_.elapsed());
    const QString rowsText = RowsText(file_->RowsWritten());
    QString progress = length + QStringLiteral(" · ") + rowsText;
    QString details =
        QStringLiteral("Recording to %1\n%2, %3").arg(file_->Path(), length, rowsText);
    if (awaitingDevice_) {
        progress += QStringLiteral(" · waiting for the device");
        details += QStringLiteral("\nThe device went away; the file stays open until it is back.");
    }
    // The file name is cut in the middle to the label's width, so that its start and its extension
    // stay visible.
    const QString name = info_->fontMetrics().elidedText(QFileInfo(file_->Path()).fileName(),
                                                         Qt::ElideMiddle, info_->width());
    const QString text = name + QLatin1Char('\n') + progress;
    // Three polls out of four see the same second and end here, leaving the text and the tooltips
    // untouched.
    if (info_->text() == text && !info_->isHidden()) {
        return;
    }
    info_->setText(text);
    info_->show();
    info_->setToolTip(details);
    button_->setToolTip(buttonHint_.isEmpty() ? details
                                              : buttonHint_ + QLatin1Char('\n') + details);
    // Line breaks become ", " so the accessible description reads as one line.
    button_->setAccessibleDescription(
        QString(details).replace(QLatin1Char('\n'), QStringLiteral(", ")));
}

// Reports go through the application's exception handler, wrapped in a runtime_error.
void TRecorder::Report(const QString& text) {
    HandleAppException(std::runtime_error(text.toStdString()));
}

void TRecorder::ReportStopped(const QString& why, const QString& path) {
    Report(QStringLiteral("Recording stopped: %1 (%2)").arg(why, path));
}

// Ignored without a file. A reply with page None is recorded under the page shown now. Only a
// reply that was shown as a frame gets the Frame kind and its values; any other keeps the row's
// default kind.
void TRecorder::Reply(const protocol::ReplyRecord& reply) noexcept {
    if (!file_) {
        return;
    }
    try {
        TRecordRow row;
        row.unixMs = reply.at.unixMs;
        row.gy = reply.page == protocol::ModulePage::None ? gyShown_()
                                                          : reply.page == protocol::ModulePage::Gy;
        if (reply.shown.shown) {
            row.kind = TRecordRow::TKind::Frame;
            row.values = reply.shown.values;
            row.precision = reply.shown.precision;
            row.unit = reply.shown.unit;
        }
        row.raw = reply.text;
        file_->Push(std::move(row));
    } catch (...) {
        // Out of memory for one row: the row is lost, the stream goes on.
    }
}

// A single trailing CR is removed, as the header's description of the raw column states.
void TRecorder::Sent(const protocol::ArrivalTime& at, const std::string& frame) noexcept {
    if (!file_) {
        return;
    }
    try {
        TRecordRow row;
        row.kind = TRecordRow::TKind::Sent;
        row.unixMs = at.unixMs;
        row.gy = gyShown_();
        row.raw = frame;
        if (!row.raw.empty() && row.raw.back() == '\r') {
            row.raw.pop_back();
        }
        file_->Push(std::move(row));
    } catch (...) {
    }
}

// A close on purpose ends the recording with no reason, so it is reported as saved.
void TRecorder::PortClosed() noexcept {
    Stop();
}

// Gives a raw text such as "Device disconnected (COM3).", with the port passed through AppendText.
// It needs a current file and may throw when memory runs out; its callers catch that.
void TRecorder::PushLinkRow(const protocol::ArrivalTime& at, const char* what,
                            const std::string& port) {
    TRecordRow row;
    row.kind = TRecordRow::TKind::Link;
    row.unixMs = at.unixMs;
    QByteArray text(what);
    text += " (";
    TRecordingFile::AppendText(port, text);
    text += ").";
    row.raw = text.toStdString();
    file_->Push(std::move(row));
}

void TRecorder::DeviceLost(const protocol::ArrivalTime& at, const std::string& port) noexcept {
    if (!file_) {
        return;
    }
    try {
        PushLinkRow(at, "Device disconnected", port);
    } catch (...) {
        // Out of memory for one row: the row is lost, the recording goes on as it would.
    }
    // The wait is marked even when the row was lost, so the progress shows it and DeviceGivenUp
    // can end the file.
    awaitingDevice_ = true;
    ShowProgress();
}

void TRecorder::DeviceBack(const protocol::ArrivalTime& at, const std::string& port) noexcept {
    // A DeviceBack that follows no loss recorded in this file writes no row.
    if (!file_ || !awaitingDevice_) {
        return;
    }
    awaitingDevice_ = false;
    try {
        PushLinkRow(at, "Reconnected", port);
    } catch (...) {
    }
    ShowProgress();
}

// Ends the file with the reason "device lost" only while it waits for the device; otherwise the
// call is ignored.
void TRecorder::DeviceGivenUp() noexcept {
    if (file_ && awaitingDevice_) {
        StopFor(QStringLiteral("device lost"));
    }
}

} // namespace kuvar
