#pragma once

// The prompt seam lives in the common library, so the picker library can use it too.
#include "zqcommon/prompts.h"
