// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/record_sink.h"
#include "app/recording_file.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <list>
#include <memory>

class QLabel;
class QWidget;

namespace kuvar {

class TAbColBitBtn;
class TLinkController;
class TUserPreferences;

// Records the link to a CSV file while the operator wants it: btRecord starts (after a file
// dialog) and stops it, and shows by its face and its label whether a recording runs; a small
// text beside them (lbRecordInfo), its tool tip and the button's accessible description say
// where to, for how long and how many rows. Every reply goes in with its time, page and, for a
// frame the displays show, the values shown; so do the frames the window sends. Panel 0 says
// "Recording to <file>" at the start and "Recording saved: <file> (<rows> rows, <duration>)"
// once the file is closed. Closing the port or the window ends the file cleanly. A device that
// goes away leaves a "link" row, and while the link waits for it the file stays open; its return
// leaves another and the rows go on. A recording that cannot go on (a file that cannot be
// written or is gone, a lost device nobody waits for) stops with "Recording stopped: <reason>
// (<file>)" in the error line; the stream, the displays and the charts go on.
class TRecorder : public QObject, public IRecordSink {
public:
    // gyShown tells which page the window shows, for replies and frames of no page of their own;
    // showStatus writes a line into status panel 0.
    TRecorder(TLinkController& link, TUserPreferences& preferences, TAbColBitBtn* button,
              QLabel* label, QLabel* info, QWidget* dialogParent, std::function<bool()> gyShown,
              std::function<void(const QString&)> showStatus);
    ~TRecorder() override;

    // Asks for a file name (suggested: the last folder or the documents folder, and the start's
    // local time); replaceable so that tests run without a dialog. Empty: not chosen.
    std::function<QString(QWidget* parent, const QString& suggested)> chooseFile;

    // btRecord: stops a running recording, else asks for a file and starts one.
    void btRecordClick();
    // Starts recording to path at once (the port must be open).
    void Start(const QString& path);
    void Stop();
    bool Recording() const { return file_ != nullptr; }
    // A recording runs or a stopped one is still writing its last rows.
    bool Writing() const { return file_ || !finishing_.empty(); }
    QString Path() const;
    // The file's name as suggested now, in the folder remembered or the documents folder.
    QString SuggestedPath() const;

    // "1:02:03": hours, minutes and seconds of a recording's length.
    static QString DurationText(qint64 ms);
    // "1 row", "250 rows".
    static QString RowsText(qint64 rows);

    void Reply(const protocol::ReplyRecord& reply) noexcept override;
    void Sent(const protocol::ArrivalTime& at, const std::string& frame) noexcept override;
    void PortClosed() noexcept override;
    void DeviceLost(const protocol::ArrivalTime& at, const std::string& port) noexcept override;
    void DeviceBack(const protocol::ArrivalTime& at, const std::string& port) noexcept override;
    void DeviceGivenUp() noexcept override;

private:
    // A stopped recording whose worker is still writing; why: the reason it was stopped, empty
    // when the operator (or the port's closing) ended it.
    struct TEnding {
        std::unique_ptr<TRecordingFile> file;
        QString why;
        qint64 lengthMs = 0;
    };

    QByteArray Header() const;
    void StopFor(const QString& why);
    void Poll();
    void ShowState();
    void ShowProgress();
    void Report(const QString& text);
    void ReportStopped(const QString& why, const QString& path);
    void PushLinkRow(const protocol::ArrivalTime& at, const char* what, const std::string& port);

    TLinkController& link_;
    TUserPreferences& preferences_; // the folder of the last recording
    TAbColBitBtn* button_;
    QLabel* label_;
    QLabel* info_;
    QWidget* dialogParent_;
    std::function<bool()> gyShown_;
    std::function<void(const QString&)> showStatus_;
    std::unique_ptr<TRecordingFile> file_;
    QElapsedTimer length_; // since the recording started
    // The device went away and the link waits for it; the file stays open.
    bool awaitingDevice_ = false;
    // The button's tool tip and description as they were before the recording.
    QString buttonHint_;
    QString buttonDescription_;
    std::list<TEnding> finishing_;
    qint64 lostReported_ = 0;
    QTimer poll_;
};

} // namespace kuvar
