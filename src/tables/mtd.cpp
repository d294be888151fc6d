// The table of each stage, in stage order; the data itself comes from
// tables.S.
#include "solver/mtab.h"

const unsigned char* const mtd[4] = {mtd0, mtd1, mtd2, mtd3};
