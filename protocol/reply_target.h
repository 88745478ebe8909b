// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "protocol/arrival_clock.h"
#include "protocol/measurement_view.h"
#include "protocol/module_replies.h"

namespace kuvar::protocol {

// The module a reply belongs to, as RxMode tells it; None while replies are only logged.
enum class ModulePage { None, Ac, Gy };

// One reply after the dispatcher has handled it (also when its handling failed).
struct ReplyRecord {
    const std::string& text; // as framed, without its checksum characters
    ArrivalTime at;
    ModulePage page;
    const ShownValues& shown; // what the displays show of it, if it was a shown frame
};

// What the dispatcher writes in the window.
class IReplyTarget {
public:
    virtual ~IReplyTarget() = default;
    // One new line in the receive log Memo1: the reply and when it arrived.
    virtual void AppendLog(const std::string& line, const ArrivalTime& at) = 0;
    // Where the answers to a page's queries go (page is Ac or Gy), or null: only logged.
    virtual IModuleReplies* Replies(ModulePage page) = 0;
    // Every reply once it has been handled, for a recording; must not throw.
    virtual void RecordReply(const ReplyRecord& record) noexcept {}
};

} // namespace kuvar::protocol
