#include "driver/driver.h"

using namespace keldo;

int main(int argc, char** argv) { return keldo_main(argc, argv); }
