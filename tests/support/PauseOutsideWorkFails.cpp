// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every test program of the engine and the windows: a pause for input that
// engine code asks for outside busy work, and a refused busy work whose caller never
// asked whether it was refused, fail the test that caused them.
#include "BusyWork.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const bool installed = [] {
    BusyWork::PauseOutsideWork = [](std::string_view where) {
        ADD_FAILURE() << "A pause for input outside busy work at " << std::string(where);
    };
    BusyWork::RefusalUnheeded = [](std::string_view where) {
        ADD_FAILURE() << "A refused busy work went on unheeded at " << std::string(where);
    };
    return true;
}();

} // namespace
