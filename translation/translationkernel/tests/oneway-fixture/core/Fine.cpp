// A core source that keeps to the core, for the one-way check's self-test.
#include "Tally.h"
