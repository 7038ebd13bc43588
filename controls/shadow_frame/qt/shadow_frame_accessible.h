#pragma once

namespace orindel::controls {

// Makes Qt's accessibility find every ShadowFrameWidget as what it is to a screen reader: a pane
// that holds the window's controls, with no name of its own. Once per process is enough; a later
// call changes nothing.
void InstallShadowFrameAccessible();

}  // namespace orindel::controls
