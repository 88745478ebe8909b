// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/replay_control.h"

#include "app/link_view.h"
#include "app/recorder.h"
#include "base/guard.h"
#include "base/platform_files.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace kuvar {

namespace {

// How often the window looks at the worker that reads a recording through.
constexpr int kLoadPollMs = 50;
// The slider's step: a tenth of a second of the recording.
constexpr std::int64_t kSliderStepMs = 100;
// The order matches SpeedBox's items, which SpeedAt indexes.
constexpr double kSpeeds[] = {1, 10, TReplayPacer::kAsFastAsPossible};

QString TimeText(std::int64_t ms) {
    // For example, 62350 ms gives DurationText(62350) followed by ".3", since 62350 / 100 = 623
    // and 623 % 10 = 3.
    return QStringLiteral("%1.%2").arg(TRecorder::DurationText(ms)).arg(ms / 100 % 10);
}

} // namespace

// The bar.

TReplayBar::TReplayBar(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("ReplayBar"));
    setWindowTitle(tr("기록 재생"));
    FileLabel = new QLabel(this);
    FileLabel->setObjectName(QStringLiteral("lbReplayFile"));
    PositionLabel = new QLabel(this);
    PositionLabel->setObjectName(QStringLiteral("lbReplayPosition"));
    Position = new QSlider(Qt::Horizontal, this);
    Position->setObjectName(QStringLiteral("slReplayPosition"));
    Position->setAccessibleName(tr("재생 위치"));
    Position->setMinimumWidth(360);
    // A replay plays as soon as it starts, so the button first offers to pause. ShowPosition keeps
    // its text current.
    PlayButton = new QPushButton(tr("일시정지"), this);
    PlayButton->setObjectName(QStringLiteral("btReplayPlay"));
    SpeedBox = new QComboBox(this);
    SpeedBox->setObjectName(QStringLiteral("cbReplaySpeed"));
    SpeedBox->addItems({QStringLiteral("1×"), QStringLiteral("10×"), tr("최대 속도")});
    SpeedBox->setAccessibleName(tr("속도"));
    Seconds = new QSpinBox(this);
    Seconds->setObjectName(QStringLiteral("edReplaySeconds"));
    Seconds->setSuffix(QStringLiteral(" s"));
    Seconds->setAccessibleName(tr("이동할 위치 (초)"));
    GoButton = new QPushButton(tr("이동"), this);
    GoButton->setObjectName(QStringLiteral("btReplayGo"));
    EndButton = new QPushButton(tr("재생 종료"), this);
    EndButton->setObjectName(QStringLiteral("btReplayEnd"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(PlayButton);
    controls->addWidget(new QLabel(tr("속도"), this));
    controls->addWidget(SpeedBox);
    controls->addSpacing(12);
    controls->addWidget(Seconds);
    controls->addWidget(GoButton);
    controls->addStretch(1);
    controls->addWidget(EndButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FileLabel);
    layout->addWidget(Position);
    layout->addWidget(PositionLabel);
    layout->addLayout(controls);
}

double TReplayBar::SpeedAt(int index) {
    // An index of -1 (no selection) gives 1×. An index past the end gives the fastest speed.
    return kSpeeds[std::clamp(index, 0, static_cast<int>(std::size(kSpeeds)) - 1)];
}

// The control.

TReplayControl::TReplayControl(TReplayHooks hooks)
    : hooks_(std::move(hooks)), feed_(hooks_.view, hooks_.views, hooks_.logOptions) {
    chooseFile = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, tr("기록 파일 열기"), folder,
                                            tr("기록 파일 (*.csv);;모든 파일 (*)"));
    };
    poll_.setInterval(kLoadPollMs);
    // The timer runs only while a file is being read through. FinishLoad stops it.
    ConnectGuarded(&poll_, &QTimer::timeout, this, [this] { PollLoad(); });

    const QString openText = tr("기록 파일 열기…");
    auto* open = new QAction(openText, hooks_.menuButton);
    open->setObjectName(QStringLiteral("acOpenRecording"));
    ConnectGuarded(open, &QAction::triggered, this, [this] { OpenRecording(); });
    hooks_.menuButton->addAction(open);
    hooks_.menuButton->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), hooks_.window);
    shortcut->setObjectName(QStringLiteral("scOpenRecording"));
    ConnectGuarded(shortcut, &QShortcut::activated, this, [this] { OpenRecording(); });
    // The key is set on the action so that its menu entry shows it.
    open->setShortcut(shortcut->key());
    open->setShortcutContext(Qt::WidgetShortcut); // the window's shortcut is the one that acts
}

TReplayControl::~TReplayControl() {
    // cancel_ is handed to ScanRecording, so the join can end a scan early. The player goes before
    // the other members.
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
    player_.reset();
}

void TReplayControl::Say(const QString& text, bool error) {
    // Errors go through HandleAppException as a runtime_error; other messages go into status panel
    // 0.
    lastMessage_ = text;
    if (error)
        HandleAppException(std::runtime_error(text.toStdString()));
    else
        hooks_.view.ShowStatus0(text);
}

void TReplayControl::OpenRecording() {
    if (hooks_.portInUse()) {
        // The empty path only reaches Load's refusal, which shows the message.
        Load(QString()); // refused with its message
        return;
    }
    const QString path = chooseFile(hooks_.window, hooks_.recordingsFolder());
    if (!path.isEmpty())
        Load(path);
}

void TReplayControl::Load(const QString& path) {
    if (hooks_.portInUse()) {
        const QString why =
            tr("포트가 열려 있는 동안에는 기록을 재생할 수 없습니다. 포트를 닫으세요.");
        Say(why, true);
        hooks_.view.ShowMessage(why);
        return;
    }
    // Only one scan at a time: worker_, the atomics and summary_ serve a single load.
    if (Loading()) {
        Say(QStringLiteral("Still reading %1").arg(loadPath_), true);
        return;
    }
    // A replay running goes on until the new file has been read through and found good.
    loadPath_ = QFileInfo(path).absoluteFilePath();
    // These are reset before the thread starts, because the worker and PollLoad read them.
    cancel_ = false;
    workerDone_ = false;
    cancelled_ = false;
    failure_.clear();
    bytesRead_ = 0;
    // At least 1, so PollLoad never divides by zero, even for an empty or missing file.
    bytesTotal_ = std::max<std::int64_t>(1, PathState(loadPath_).size);
    // summary_, cancelled_ and failure_ are written before the release store. PollLoad's acquire
    // load then makes them visible to FinishLoad.
    worker_ = std::thread([this, path = loadPath_] {
        try {
            summary_ = ScanRecording(path, cancel_, bytesRead_);
        } catch (const EReplayCancelled&) {
            cancelled_ = true;
        } catch (const std::exception& e) {
            failure_ = QString::fromStdString(e.what());
        }
        workerDone_.store(true, std::memory_order_release);
    });
    // The range is in thousandths. It is non-modal so the window stays usable. After 300 ms a
    // short read shows no dialog. Auto close and reset are off so that FinishLoad or End hides it.
    progress_ = new QProgressDialog(tr("기록 파일을 읽는 중…"), tr("취소"), 0, 1000, hooks_.window);
    progress_->setObjectName(QStringLiteral("ReplayLoading"));
    progress_->setWindowModality(Qt::NonModal);
    progress_->setMinimumDuration(300);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setLabelText(tr("기록 파일을 읽는 중…") + QLatin1Char('\n') +
                            QFileInfo(loadPath_).fileName());
    // Cancelling only raises the flag. The worker returns and the next poll finishes the load.
    connect(progress_, &QProgressDialog::canceled, this, [this] { cancel_ = true; });
    progress_->setValue(0);
    poll_.start();
}

void TReplayControl::PollLoad() {
    if (progress_ && !cancel_) {
        // For example, 2,500,000 of 10,000,000 bytes gives 250. The min keeps a file grown since
        // its size was taken at 1000.
        const auto done = bytesRead_.load(std::memory_order_relaxed);
        progress_->setValue(
            static_cast<int>(std::min<std::int64_t>(1000, done * 1000 / bytesTotal_)));
    }
    if (workerDone_.load(std::memory_order_acquire))
        FinishLoad();
}

void TReplayControl::FinishLoad() {
    poll_.stop();
    // workerDone_ is the thread's last step, so this join does not wait.
    worker_.join();
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
    }
    const QString name = loadPath_;
    // Only a scan read to its end, without failure and with rows, replaces the replay that runs.
    if (cancelled_) {
        Say(QStringLiteral("Replay cancelled: %1 was not read to its end").arg(name));
        return;
    }
    if (!failure_.isEmpty()) {
        Say(QStringLiteral("Cannot replay %1: %2").arg(name, failure_), true);
        return;
    }
    if (summary_.rows == 0) {
        Say(QStringLiteral("Cannot replay %1: the recording holds no rows").arg(name), true);
        return;
    }
    StartReplay(summary_);
}

void TReplayControl::StartReplay(const TRecordingSummary& summary) {
    std::unique_ptr<TRecordingReader> reader;
    try {
        // The reader opens before anything changes, so if it throws, a running replay goes on
        // untouched.
        reader = std::make_unique<TRecordingReader>(loadPath_);
    } catch (const std::exception& e) {
        Say(QStringLiteral("Cannot replay %1: %2").arg(loadPath_, QString::fromStdString(e.what())),
            true);
        return;
    }
    // The replay it replaces ends here.
    if (player_) {
        player_.reset();
        // The offsets are restored before they are captured again. Otherwise a replay's offsets
        // would be saved as the originals.
        RestoreOffsets();
    }
    path_ = loadPath_;
    const modules::TAcView& ac = hooks_.views.AcView;
    offsets_ = {ac.AcOffsetX, ac.AcOffsetY, ac.AcOffsetZ};
    hooks_.clearViews();
    // A recording without frames leaves the page as it is.
    if (summary.acFrames + summary.gyFrames > 0)
        hooks_.showPage(summary.firstFrameGy);
    feed_.TakeLogOptions();
    player_ = std::make_unique<TReplayPlayer>(
        std::move(reader), summary,
        [this](const TReplayRow& row, std::int64_t base) { feed_.Feed(row, base); },
        [this] {
            hooks_.clearViews();
            feed_.TakeLogOptions();
        });
    player_->changed = [this] {
        // Log options chosen meanwhile apply from the next rows on.
        feed_.TakeLogOptions();
        ShowPosition();
    };
    player_->failed = [this](const QString& why) {
        Say(QStringLiteral("Replay stopped: %1 (%2)").arg(why, path_), true);
    };
    // The length is from the first to the last row's time.
    QString text = QStringLiteral("Replaying %1: %2 frames, %3")
                       .arg(path_)
                       .arg(summary.acFrames + summary.gyFrames)
                       .arg(TRecorder::DurationText(summary.lastMs - summary.firstMs));
    if (summary.end == TRecordingEnd::CutShort)
        text += QStringLiteral("; its last row was cut short and is left out");
    else if (summary.end == TRecordingEnd::Zeros)
        text += QStringLiteral("; its end was never written (zero bytes) and is left out");
    Say(text);
    ShowBar();
    player_->Play();
}

void TReplayControl::ShowBar() {
    // The bar and its connections are made once. Later calls only refresh its ranges and position.
    if (!bar_) {
        bar_ = new TReplayBar(hooks_.window);
        TReplayBar* bar = bar_;
        ConnectGuarded(bar->PlayButton, &QPushButton::clicked, this, [this] {
            if (!player_)
                return;
            // A finished replay plays again; otherwise the button toggles the pause.
            if (player_->Finished())
                player_->Play();
            else
                player_->SetPaused(!player_->Paused());
        });
        ConnectGuarded(bar->SpeedBox, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (player_)
                player_->SetSpeed(TReplayBar::SpeedAt(index));
        });
        // The slider counts steps of 100 ms, so position 125 jumps to FirstMs + 12500.
        const auto jumpToSlider = [this] {
            if (player_)
                player_->JumpTo(player_->FirstMs() +
                                bar_->Position->sliderPosition() * kSliderStepMs);
        };
        ConnectGuarded(bar->Position, &QSlider::sliderReleased, this, jumpToSlider);
        // Clicks on the groove and keys jump at once.
        ConnectGuarded(bar->Position, &QSlider::actionTriggered, this,
                       [this, jumpToSlider](int action) {
                           // Dragging jumps once, at the release.
                           if (action != QAbstractSlider::SliderMove)
                               jumpToSlider();
                       });
        const auto jumpToSeconds = [this] {
            if (player_)
                player_->JumpTo(player_->FirstMs() + std::int64_t{bar_->Seconds->value()} * 1000);
        };
        ConnectGuarded(bar->GoButton, &QPushButton::clicked, this, jumpToSeconds);
        ConnectGuarded(bar->EndButton, &QPushButton::clicked, this, [this] { End(); });
        // Closing the bar ends the replay.
        ConnectGuarded(bar, &QDialog::finished, this, [this] {
            if (player_)
                End();
        });
    }
    // For example, 95000 ms gives a range of 0 to 950 and a page step of 47. A page step of at
    // least 1 holds for replays under 2 s.
    const std::int64_t length = player_->LastMs() - player_->FirstMs();
    bar_->FileLabel->setText(QFileInfo(path_).fileName());
    bar_->FileLabel->setToolTip(path_);
    bar_->Position->setRange(
        0, static_cast<int>(std::min<std::int64_t>(length / kSliderStepMs, INT_MAX)));
    bar_->Position->setPageStep(std::max(1, bar_->Position->maximum() / 20));
    bar_->Seconds->setRange(0, static_cast<int>(std::min<std::int64_t>(length / 1000, INT_MAX)));
    {
        // The box is reset to 1× without its signal, so SetSpeed is not called here.
        const QSignalBlocker block(bar_->SpeedBox);
        bar_->SpeedBox->setCurrentIndex(0);
    }
    // The bar is placed only when it appears, so one the operator moved stays where it is.
    if (!bar_->isVisible())
        PlaceBar();
    bar_->show();
    ShowPosition();
}

void TReplayControl::PlaceBar() {
    // Under the window's right end where the screen has room, else beside it, else over its
    // lower right corner: always whole on the screen.
    bar_->adjustSize();
    const QRect frame = hooks_.window->frameGeometry();
    const QScreen* screen = hooks_.window->screen();
    // Without a screen, the window's own frame bounds the bar.
    const QRect room = screen ? screen->availableGeometry() : frame;
    const QSize size = bar_->frameGeometry().size();
    QPoint at(frame.right() - size.width(), frame.bottom() + 8);
    if (at.y() + size.height() > room.bottom())
        at = QPoint(frame.right() + 8, frame.bottom() - size.height());
    if (at.x() + size.width() > room.right())
        at = QPoint(frame.right() - size.width() - 16, frame.bottom() - size.height() - 40);
    // The upper bound is never below the lower, since std::clamp needs that even when the bar is
    // wider than the room.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
    bar_->move(at);
}

void TReplayControl::ShowPosition() {
    if (!bar_ || !player_)
        return;
    const TReplayPlayer& p = *player_;
    const std::int64_t at = p.PositionMs() - p.FirstMs();
    QString state;
    // Jumping wins over Finished, and Finished over Paused. A running replay shows no state.
    if (p.Jumping())
        state = tr("이동 중");
    else if (p.Finished())
        state = tr("끝");
    else if (p.Paused())
        state = tr("일시정지됨");
    QString text = QStringLiteral("%1 / %2 · %3")
                       .arg(TimeText(at), TimeText(p.LastMs() - p.FirstMs()))
                       .arg(tr("프레임 %1개").arg(p.FramesFed()));
    if (!state.isEmpty())
        text += QStringLiteral(" · ") + state;
    // The text is set only on a change, since this runs at every change of the player.
    if (bar_->PositionLabel->text() != text)
        bar_->PositionLabel->setText(text);
    // The slider is not moved while the operator holds it. The blocker keeps setValue from sending
    // signals.
    if (!bar_->Position->isSliderDown()) {
        const QSignalBlocker block(bar_->Position);
        bar_->Position->setValue(static_cast<int>(at / kSliderStepMs));
    }
    bar_->PlayButton->setText(p.Paused() || p.Finished() ? tr("재생") : tr("일시정지"));
}

void TReplayControl::End() {
    // A load still reading is cancelled and waited for, and its progress dialog goes.
    if (worker_.joinable()) {
        cancel_ = true;
        worker_.join();
        poll_.stop();
        if (progress_) {
            progress_->hide();
            progress_->deleteLater();
        }
    }
    if (player_) {
        player_.reset();
        RestoreOffsets();
        // The message appears only when a replay ran.
        Say(QStringLiteral("Replay ended: %1").arg(path_));
    }
    if (bar_ && bar_->isVisible())
        bar_->hide();
}

void TReplayControl::RestoreOffsets() {
    modules::TAcView& ac = hooks_.views.AcView;
    // These are the AC offsets captured in StartReplay before the replay fed the displays.
    ac.AcOffsetX = offsets_[0];
    ac.AcOffsetY = offsets_[1];
    ac.AcOffsetZ = offsets_[2];
}

bool TReplayControl::EndForPort() {
    // True means the port may open. With no replay active it asks nothing; it returns false when
    // the operator declines.
    if (!Active())
        return true;
    if (!hooks_.view.Ask(tr("기록 재생을 끝내고 포트를 열겠습니까?")))
        return false;
    End();
    return true;
}

} // namespace kuvar
