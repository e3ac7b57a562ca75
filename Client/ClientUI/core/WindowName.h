#pragma once
// Names of windows made on demand. A window may be made again while an
// earlier one of its kind is still open under the same owner (a gift tally
// for each room closed, a second room), and names are unique per owner: the
// first takes the name, later ones a numbered one ("frmMyGift_1"), so making
// a window never fails on its name.

#include <string>

class TComponent;

void NameWindow(TComponent& AWindow, const std::string& AName);
