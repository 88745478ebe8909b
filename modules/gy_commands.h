// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modules/command_steps.h"

namespace kuvar::modules {

// The KUVAR-GY module's share of the commands both pages have: ID Find asks every module once
// ("<0>": the ID and mode), and Start waits 10 ms between naming the start and arming Timer1.
// The page remembers nothing: a No leaves the controls as the operator left them.
extern const TModuleProfile kGyModule;

} // namespace kuvar::modules
