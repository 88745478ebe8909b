// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "modules/command_steps.h"

namespace kuvar::modules {

// What the KUVAR-AC page remembers when a list drops down or an edit is clicked; a No to the
// question of its command puts it back. All 0 at start, never stored in the settings file.
struct TAcPrevious {
    std::int32_t PrevAcScale = 0;
    std::int32_t PrevAcBaud = 0;
    std::int32_t PrevAcInterval = 0;
    std::int32_t PrevAcMode = 0;
    std::int32_t PrevAcNewId = 0;
};

// The KUVAR-AC module's share of the commands both pages have: ID Find asks every module for
// its ID ("<0 ID>": the ID, mode and scale), then that ID for its scale.
extern const TModuleProfile kAcModule;

} // namespace kuvar::modules
