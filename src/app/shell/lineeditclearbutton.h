#pragma once

#include "zqwidgets/lineeditclearbutton.h"

// The application's name for the widget library's clearable line edit.
using LineEditClearButton = ZqWidgetsLib::LineEditClearButton;
