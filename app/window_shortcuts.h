// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kuvar {

class TfKUVAR;

// The keys for what an operator does all day: F2 opens or closes the port, Ctrl+1 and Ctrl+2 show
// the KUVAR-AC and KUVAR-GY pages, F5 and F6 are Start and Stop of the page shown, F9 is REC.
// None of them types into an edit box or opens an editable combo's list (F4 would). Each presses
// its button as a click does, while the window (not a box over it) is active, and each button's
// tooltip names its key after its own tip.
void AddWindowShortcuts(TfKUVAR& window);

} // namespace kuvar
