#pragma once
#include "match/ball.h"
