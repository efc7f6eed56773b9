// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Controls.h"

#include <ostream>

/// Test messages and failed expectations name a control by its objectName.
inline std::ostream& operator<<(std::ostream& out, Control control)
{
    return out << ObjectName(control);
}
