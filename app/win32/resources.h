#pragma once

// The window program's resource numbers, for the resource script and the code alike.
#define ORINDEL_ICON 1
