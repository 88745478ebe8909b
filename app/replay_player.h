// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/log_options.h"
#include "app/replay_reader.h"
#include "modules/measurement_views.h"
#include "protocol/link_state.h"
#include "protocol/measurement_view.h"
#include "protocol/reply_dispatcher.h"
#include "protocol/reply_target.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

namespace kuvar {

class ILinkView;

// Where a replay stands in the recording's time against the steady clock: at a speed (1 the
// recording's own pace, 10 ten times faster, 0 as fast as possible), or paused.
class TReplayPacer {
public:
    static constexpr double kAsFastAsPossible = 0;

    // The replay stands at positionMs of the recording at nowNs.
    void Anchor(std::int64_t positionMs, std::int64_t nowNs);
    // Both keep the time reached: positionMs is where the rows fed so far have brought it (what
    // counts when the replay ran as fast as possible).
    void SetSpeed(double speed, std::int64_t positionMs, std::int64_t nowNs);
    void SetPaused(bool paused, std::int64_t positionMs, std::int64_t nowNs);
    double Speed() const { return speed_; }
    bool Paused() const { return paused_; }
    // The recording's time up to which rows are due at nowNs.
    std::int64_t DueMs(std::int64_t nowNs) const;

private:
    void Rebase(std::int64_t positionMs, std::int64_t nowNs);

    std::int64_t anchorMs_ = 0;
    std::int64_t anchorNs_ = 0;
    double speed_ = 1;
    bool paused_ = false;
};

// Hands the rows of a recording to the window as the link hands it the replies: frames and
// replies go through a reply dispatcher of the replay's own, which logs them and gives the
// frames to the pages' measurement views (so the displays, the charts, the indicator and the
// spectrum take them as they take the stream's); frames sent go to the log when it shows them;
// a device's loss and return and rows lost go to status panel 0, as they did at the time. The
// KUVAR-AC offsets are those of each frame's time (its reading less the values recorded), so that
// the displays show what they showed then, "Auto Offset" or not.
class TReplayFeed : private protocol::IReplyTarget {
public:
    TReplayFeed(ILinkView& view, modules::TMeasurementViews& views,
                std::function<TLogOptions()> logOptions);

    // The one way a recorded row reaches the views. steadyBaseNs: the steady clock's reading for
    // the recording's time 0, so that the arrival times keep their spacing.
    void Feed(const TReplayRow& row, std::int64_t steadyBaseNs);
    // The log options may have changed: take them before the next rows.
    void TakeLogOptions();

private:
    void AppendLog(const std::string& line, const protocol::ArrivalTime& at) override;
    protocol::IModuleReplies* Replies(protocol::ModulePage) override { return nullptr; }

    ILinkView& view_;
    modules::TMeasurementViews& views_;
    std::function<TLogOptions()> logOptions_;
    TLogLines logLines_;
    protocol::LinkState state_;
    protocol::ReplyDispatcher dispatcher_;
};

// Plays a recording into a TReplayFeed on the UI thread: a timer reads the rows that are due
// (never more than a slice of time per turn, so that the window stays responsive even as fast as
// possible) and feeds them. Jumping back starts the views afresh (reset) and feeds from the first
// row up to the time asked for; jumping ahead feeds the rows in between at once, so that the
// charts hold the whole run up to there.
class TReplayPlayer : public QObject {
public:
    static constexpr int kTickMs = 10;
    static constexpr std::int64_t kSliceNs = 25'000'000;

    // reader: the recording, already read through once; reset clears the views.
    TReplayPlayer(std::unique_ptr<TRecordingReader> reader, const TRecordingSummary& summary,
                  std::function<void(const TReplayRow&, std::int64_t steadyBaseNs)> feed,
                  std::function<void()> reset);

    void Play();
    void SetPaused(bool paused);
    void SetSpeed(double speed);
    // To positionMs of the recording's time (clamped to its rows).
    void JumpTo(std::int64_t positionMs);
    // Feeds what is due now (the timer does this too; tests call it to run without waiting).
    void Tick();

    bool Paused() const { return pacer_.Paused(); }
    double Speed() const { return pacer_.Speed(); }
    bool Finished() const { return finished_; }
    bool Jumping() const { return jumping_; }
    std::int64_t FirstMs() const { return summary_.firstMs; }
    std::int64_t LastMs() const { return summary_.lastMs; }
    // The recording's time reached: of the last row fed, or the time jumped to.
    std::int64_t PositionMs() const { return positionMs_; }
    std::int64_t FramesFed() const { return framesFed_; }
    const TRecordingSummary& Summary() const { return summary_; }

    // After every turn that fed rows or changed the state; why: a failure that ended the replay.
    std::function<void()> changed;
    std::function<void(const QString& why)> failed;

private:
    static std::int64_t NowNs();
    void Restart();

    std::unique_ptr<TRecordingReader> reader_;
    TRecordingSummary summary_;
    std::function<void(const TReplayRow&, std::int64_t)> feed_;
    std::function<void()> reset_;
    TReplayPacer pacer_;
    QTimer timer_;
    TReplayRow pending_;
    bool havePending_ = false;
    bool finished_ = false;
    bool jumping_ = false;
    std::int64_t jumpMs_ = 0;
    std::int64_t positionMs_ = 0;
    std::int64_t framesFed_ = 0;
    std::int64_t steadyBaseNs_ = 0;
};

} // namespace kuvar
