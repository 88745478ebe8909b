// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/log_options.h"
#include "app/replay_player.h"
#include "app/replay_reader.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QComboBox;
class QLabel;
class QProgressDialog;
class QPushButton;
class QSlider;
class QSpinBox;

namespace kuvar {

class ILinkView;

// What the replay needs of the window.
struct TReplayHooks {
    ILinkView& view;
    modules::TMeasurementViews& views;
    std::function<TLogOptions()> logOptions;
    // A port is open, or the link waits to reopen a lost one.
    std::function<bool()> portInUse;
    // Both charts (their history) and the spectrum's points start afresh.
    std::function<void()> clearViews;
    // Shows the KUVAR-GY page, else the KUVAR-AC page.
    std::function<void(bool gy)> showPage;
    // Where the file dialog starts: the folder of the recordings.
    std::function<QString()> recordingsFolder;
    QWidget* window;
    // Its context menu gets "Open recording…".
    QWidget* menuButton;
};

// The replay's bar beside the window: where the replay stands, Play/Pause, the speed, a jump to a
// time (the slider, or seconds typed) and the end of the replay.
class TReplayBar : public QDialog {
    Q_OBJECT
public:
    explicit TReplayBar(QWidget* parent);

    QLabel* FileLabel;
    QLabel* PositionLabel;
    QSlider* Position;
    QSpinBox* Seconds;
    QPushButton* GoButton;
    QPushButton* PlayButton;
    QComboBox* SpeedBox;
    QPushButton* EndButton;

    // The speeds of SpeedBox, in its order.
    static double SpeedAt(int index);
};

// Replays a recording into the window: "Open recording…" (Ctrl+O, or the REC button's context
// menu) or --replay. The file is read through once on a worker thread first (a progress dialog
// with Cancel; the window goes on meanwhile), so that a file that cannot be replayed is refused
// before the views change; then TReplayPlayer feeds its rows to the views through a TReplayFeed,
// paced by the bar. Never while a port is open: a replay and a live link are not mixed.
class TReplayControl : public QObject {
    Q_OBJECT
public:
    explicit TReplayControl(TReplayHooks hooks);
    ~TReplayControl() override;

    // Asks for a file, offered in folder (replaceable for tests; empty: none chosen), and loads it.
    std::function<QString(QWidget* parent, const QString& folder)> chooseFile;
    void OpenRecording();
    // Reads the file through and, if it can be replayed, starts the replay at the recording's
    // own pace in place of the one running; the outcome goes to status panel 0. A replay that
    // runs goes on meanwhile, and also when the file cannot be replayed.
    void Load(const QString& path);
    // Stops reading or replaying; the views keep what they show.
    void End();

    bool Loading() const { return worker_.joinable(); }
    bool Replaying() const { return player_ != nullptr; }
    bool Active() const { return Loading() || Replaying(); }
    // Before a port opens: true when nothing is replayed, or the operator agreed to end the replay.
    bool EndForPort();

    TReplayPlayer* Player() const { return player_.get(); }
    TReplayBar* Bar() const { return bar_; }
    QProgressDialog* Progress() const { return progress_; }
    // The last outcome as status panel 0 showed it.
    const QString& LastMessage() const { return lastMessage_; }

private:
    void PollLoad();
    void FinishLoad();
    void StartReplay(const TRecordingSummary& summary);
    void ShowBar();
    void PlaceBar();
    void ShowPosition();
    void Say(const QString& text, bool error = false);
    void RestoreOffsets();

    TReplayHooks hooks_;
    TReplayFeed feed_;
    QString path_; // of the replay
    // The read through of loadPath_: the worker, its progress and outcome.
    QString loadPath_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> workerDone_{false};
    std::atomic<std::int64_t> bytesRead_{0};
    std::int64_t bytesTotal_ = 0;
    TRecordingSummary summary_;
    QString failure_;
    bool cancelled_ = false;
    QTimer poll_;
    QPointer<QProgressDialog> progress_;
    std::unique_ptr<TReplayPlayer> player_;
    QPointer<TReplayBar> bar_;
    // The KUVAR-AC offsets before the replay, which sets those of the recording's frames.
    std::array<double, 3> offsets_{};
    QString lastMessage_;
};

} // namespace kuvar
