#pragma once

#include "ui/window_controls.h"

namespace orindel::ui {

// Shows the count in count_label and rebuilds the preview rows of preview: one row per piece that a
// split of the chosen file (source_label) into count_bar pieces would write, its file name in the
// first column and its size in kilobytes in every column keyed "File_Size". The source's length
// is read afresh each time. A source that cannot be opened, or is not a regular file, leaves the
// list empty, so the rows never show sizes of a file that is not there.
void RefreshPartPreview(WindowControls& window);

}  // namespace orindel::ui
