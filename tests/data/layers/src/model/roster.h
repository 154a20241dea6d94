// Its library names no LIBS.
#pragma once
#include "platform/os/value.h"
