// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace kuvar::protocol {

// A module page as the dispatcher sees it: the answers to the page's queries, each read out of
// its reply, in texts as the line carries them. The page decides which control shows what.
class IModuleReplies {
public:
    virtual ~IModuleReplies() = default;
    // An ID reply: the module's ID, its mode digit and, from a KUVAR-AC module, its scale digit
    // (empty from a KUVAR-GY module). A digit past the reply's end is the empty text.
    virtual void ShowIdentity(const std::string& id, const std::string& mode,
                              const std::string& scale) = 0;
    virtual void ShowInterval(const std::string& interval) = 0;
    virtual void ShowScale(const std::string& scale) = 0;
    virtual void ShowVersion(const std::string& version) = 0;
};

} // namespace kuvar::protocol
