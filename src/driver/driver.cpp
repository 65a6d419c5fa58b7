#include "driver/driver.h"

#include <cstdio>

int keldo_main(int, char**) {
    // Placeholder until the driver lands.
    return 0;
}
