// Keeping the recorded top line (topIndex) in step with the list box, which
// moves its own top line for the keys it handles, the wheel, a caret or a
// selection scrolled into view, and lines added or removed.
//
// The engine stands in front of the list box's window procedure. A message that
// the list box handles, or one of the engine's own steps that moves the list,
// is "list work"; list work nests (the list box sends messages back to the
// display window, whose handlers send more to the list box). When the outermost
// piece of list work ends, the list box's top line is compared with topIndex; a
// change is taken over and reported once with ReportVertPos. Nothing is
// reported while list work is still under way, so a listing or re-sorting step
// keeps its own notifications and their order; those steps take the list box's
// top line themselves before they report it.
#pragma once

struct ArchiveDisplay;

// Puts the engine in front of the new list box's window procedure.
void WatchListBox(ArchiveDisplay* rec);

void BeginListWork(ArchiveDisplay* rec);
// Ends a piece of list work; the outermost one brings topIndex in step.
void EndListWork(ArchiveDisplay* rec);

// Takes the list box's top line as topIndex, without reporting it.
void TakeListTop(ArchiveDisplay* rec);
