#pragma once
// The toolkit's accessible object of a window, as WM_GETOBJECT hands it to clients.

#include "toolkit/Controls.h"

#include <oleacc.h>

// The object that the control's window answers WM_GETOBJECT with for its client area, with a
// reference for the caller; null if the window cannot be made.
IAccessible* ToolkitAccessibleObject(TWinControl* Control);
