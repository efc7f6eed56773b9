// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every test program of the engine and the windows: a pause for input that
// engine code asks for outside busy work fails the test that caused it.
#include "BusyWork.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const bool installed = [] {
    BusyWork::PauseOutsideWork = [](std::string_view where) {
        ADD_FAILURE() << "A pause for input outside busy work at " << std::string(where);
    };
    return true;
}();

} // namespace
