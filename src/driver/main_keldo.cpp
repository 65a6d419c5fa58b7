#include "driver/driver.h"

int main(int argc, char** argv) { return keldo_main(argc, argv); }
