#pragma once
// The link label and the office list box, for code that includes both at once.

#include "skin/controls/bsSkinLinkLabel.h"
#include "skin/controls/bsSkinOfficeListBox.h"
