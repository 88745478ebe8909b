// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/display_check.h"

namespace kuvar {

// A Windows session always has its desktop; Qt's windows platform needs nothing named.
QString MissingDisplay() {
    return {};
}

} // namespace kuvar
