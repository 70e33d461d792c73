#include "BDPStruct.h"
