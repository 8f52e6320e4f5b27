#pragma once
// Kept for the includes not yet pointed at state/AppState.h, where the state now lives.
#include "state/AppState.h"
