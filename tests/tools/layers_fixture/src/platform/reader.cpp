#include "platform/files.h"
#include "engine/parts/piece.h"
