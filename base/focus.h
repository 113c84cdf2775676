// Giving the keyboard back to the view after a command or a message box.
#pragma once

struct ArchiveDisplay;

// Makes the view's top-level window the active window and gives the list the
// focus, unless another visible window that the command left (a window the
// host opened for an entry, say) is active: a closed message box, a destroyed
// progress dialog or no active window at all leave the keyboard nowhere.
void ReturnFocusToView(ArchiveDisplay* rec);
