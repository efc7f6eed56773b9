// SPDX-License-Identifier: GPL-3.0-or-later
// A second process for the instance lock tests: locks the folder given as its argument,
// prints "held", "held elsewhere" or "unavailable", and keeps the lock until its
// standard input ends (or it is killed).
#include "InstanceLock.h"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const InstanceLock lock(argv[1]);
    switch (lock.state()) {
    case InstanceLock::State::Held:
        std::cout << "held" << std::endl;
        break;
    case InstanceLock::State::HeldElsewhere:
        std::cout << "held elsewhere" << std::endl;
        break;
    case InstanceLock::State::Unavailable:
        std::cout << "unavailable" << std::endl;
        break;
    }
    while (std::getchar() != EOF) {
    }
    return 0;
}
