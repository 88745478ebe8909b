// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/reply_dispatcher.h"

#include "protocol/text_fields.h"

#include <algorithm>

namespace kuvar::protocol {

namespace {

constexpr auto npos = std::string::npos;

// Characters from two after the first "AL" or "LE" (past the blank) up to the first "]":
// "[1 INTERVAL 100]" gives "100", "[1 SCALE 2]" gives "2". No "]" gives the empty text.
std::string ValueAfter(const std::string& frame, const char* word) {
    // The +3 steps over a two-letter word and its blank: in "[1 INTERVAL 100]" "AL" is at 9, so
    // the copy runs from 12 to the "]" at 15.
    const auto at = frame.find(word);
    const auto close = frame.find(']');
    if (at == npos || close == npos)
        return {};
    return CopyRange(frame, at + 3, close);
}

// One character at a 0-based position, or the empty text past the end.
std::string CharAt(const std::string& text, std::size_t at) {
    return at < text.size() ? text.substr(at, 1) : std::string();
}

// These are the four modes in which a reply must come from the addressed module; the stream modes
// and LogOnly accept every reply.
bool IsQuery(std::int32_t mode) {
    return mode == RxModes::AcIdQuery || mode == RxModes::AcVersion || mode == RxModes::GyIdQuery ||
           mode == RxModes::GyVersion;
}

// Only ASCII digits count, and empty text is no number, so an empty addressed ID lets any module
// answer.
bool IsNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Leading zeros are ignored: "007" equals "7", and "000" or empty text both read as "0".
bool SameNumber(const std::string& a, const std::string& b) {
    const auto digits = [](const std::string& n) {
        const auto first = n.find_first_not_of('0');
        return first == npos ? std::string("0") : n.substr(first);
    };
    return digits(a) == digits(b);
}

ModulePage PageOf(std::int32_t rxMode) {
    switch (rxMode) {
    case RxModes::AcStream:
    case RxModes::AcIdQuery:
    case RxModes::AcVersion:
        return ModulePage::Ac;
    case RxModes::GyStream:
    case RxModes::GyIdQuery:
    case RxModes::GyVersion:
        return ModulePage::Gy;
    default:
        return ModulePage::None;
    }
}

// Hands the reply to the target's record when the dispatcher is done with it, however it ends.
struct TRecordWhenDone {
    IReplyTarget& target;
    ReplyRecord record;
    ~TRecordWhenDone() { target.RecordReply(record); }
};

// The frame must be longer than five characters with no "@", or start with "@": "12345" is too
// short, and "ab@cdef" is refused.
bool IsAcStreamFrame(const std::string& frame) {
    return (frame.size() > 5 && !Contains(frame, "@")) || (!frame.empty() && frame[0] == '@');
}

} // namespace

ReplyDispatcher::ReplyDispatcher(LinkState& state, IReplyTarget& target, IMeasurementView* view)
    : state_(state), target_(target), view_(view) {}

bool AnswersQuery(const std::string& reply, const std::string& addressedId) {
    // end stops at the first non-digit after index 0: for "[12 SCALE 2]" it reaches 3, the blank,
    // so the module number is "12".
    std::size_t end = 1;
    while (end < reply.size() && reply[end] >= '0' && reply[end] <= '9')
        ++end;
    if (reply.empty() || reply[0] != '[' || end == 1 || end >= reply.size() || reply[end] != ' ')
        return false;
    // An addressed ID of "0", "00" or anything that is not a number accepts any module's reply.
    if (!IsNumber(addressedId) || SameNumber(addressedId, "0"))
        return true;
    return SameNumber(reply.substr(1, end - 1), addressedId);
}

void ReplyDispatcher::HandleReply(const std::string& text, const ArrivalTime& at) {
    ShownValues shown;
    // shown is declared first because the record keeps references to it and to text. The record is
    // destroyed first, so RecordReply runs after every handler below, on return or while
    // unwinding.
    const TRecordWhenDone record{target_, {text, at, PageOf(state_.RxMode), shown}};
    // Counted before the answer test, so replies that are only logged count too.
    ++state_.RepliesHeard;
    // The window's own frame coming back on a looped-back line, or another module's reply, is no
    // answer to a query: it is only logged, and the waiting command goes on waiting.
    const bool answer = !IsQuery(state_.RxMode) || AnswersQuery(text, state_.AddressedId);
    if (answer)
        state_.LastFrame = text;
    target_.AppendLog(text, at);
    // Checked for every reply, answer or not, so a SAVE from any module sets the flag.
    if (Contains(text, "SAVE"))
        state_.SaveAcked = true;
    if (!answer)
        return;

    switch (state_.RxMode) {
    case RxModes::AcStream:
        if (!state_.StreamPaused && IsAcStreamFrame(state_.LastFrame) && view_)
            view_->ShowAcFrame(state_.LastFrame, at, shown);
        break;
    case RxModes::AcIdQuery:
        AcQueryReply();
        break;
    case RxModes::AcVersion:
        if (IModuleReplies* page = target_.Replies(ModulePage::Ac))
            page->ShowVersion(state_.LastFrame);
        break;
    case RxModes::GyIdQuery:
        GyQueryReply();
        break;
    case RxModes::GyVersion:
        if (IModuleReplies* page = target_.Replies(ModulePage::Gy))
            page->ShowVersion(state_.LastFrame);
        break;
    case RxModes::GyStream:
        // Frames of ten characters or fewer are neither shortened nor shown.
        if (!state_.StreamPaused && state_.LastFrame.size() > 10) {
            // The shortened frame stays in LastFrame, where the waiting handler tests it.
            state_.LastFrame = Tail(state_.LastFrame, ' ');
            if (view_)
                view_->ShowGyFrame(state_.LastFrame, at, shown);
        }
        break;
    default:
        break;
    }
}

// Example "[3 12]": open is 0 and blank is 2, so id is "3" and LastFrame becomes " 12", from which
// the AC page reads mode "1" and scale "2".
std::string ReplyDispatcher::TakeIdentity() {
    const std::string& frame = state_.LastFrame;
    const auto open = frame.find('[');
    const auto blank = frame.find(' ');
    const std::size_t idBegin = open == npos ? 0 : open + 1;
    std::string id = blank == npos ? std::string() : CopyRange(frame, idBegin, blank);
    const std::size_t rest = blank == npos ? 0 : blank;
    // frame refers to LastFrame itself, and the copy is built before it is assigned. Without a
    // blank, the id is empty and the whole frame less its last character is kept.
    state_.LastFrame = frame.empty() ? std::string() : CopyRange(frame, rest, frame.size() - 1);
    auto& ids = state_.IdsAnswered;
    // An empty id is noted like any other. Once eight IDs are listed, further ones are still
    // returned but not noted.
    if (ids.size() < kMaxIdsAnswered && std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
    return id;
}

void ReplyDispatcher::AcQueryReply() {
    IModuleReplies* page = target_.Replies(ModulePage::Ac);
    const std::string& frame = state_.LastFrame;
    // The tests run in this order, so a reply holding "VAL" is read as an interval even if it also
    // holds "ID" or "SCALE"; a reply with none of the three shows nothing.
    if (Contains(frame, "VAL")) {
        if (page)
            page->ShowInterval(ValueAfter(frame, "AL"));
    } else if (Contains(frame, "ID")) {
        // "[" id " " mode-digit scale-digit ... "]"
        const std::string id = TakeIdentity();
        if (page)
            page->ShowIdentity(id, CharAt(state_.LastFrame, 1), CharAt(state_.LastFrame, 2));
    } else if (const auto at = frame.find("SCALE"); at != npos) {
        if (page)
            page->ShowScale(CharAt(frame, at + 6));
        if (view_)
            view_->ClearAcDisplays();
    }
}

// Unlike the AC page, there is no test for "ID": any reply holding neither "VAL" nor "LE" is read
// as an identity.
void ReplyDispatcher::GyQueryReply() {
    IModuleReplies* page = target_.Replies(ModulePage::Gy);
    const std::string& frame = state_.LastFrame;
    if (Contains(frame, "VAL")) {
        if (page)
            page->ShowInterval(ValueAfter(frame, "AL"));
        return;
    }
    // "LE" matches "SCALE", and the whole value up to "]" is shown, not one digit.
    if (Contains(frame, "LE")) {
        if (page)
            page->ShowScale(ValueAfter(frame, "LE"));
        return;
    }
    // "[" id " " mode-digit ... "]", whatever else it holds
    const std::string id = TakeIdentity();
    if (page)
        page->ShowIdentity(id, CharAt(state_.LastFrame, 1), std::string());
}

} // namespace kuvar::protocol
