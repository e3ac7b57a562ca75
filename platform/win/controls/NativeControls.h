#pragma once
// The native-like controls: window classes the component framework and the
// skinned controls create by name and subclass.
//
//   "EDIT"             Edit.cpp        "LISTBOX"          ListBox.cpp
//   "SysTabControl32"  TabControl.cpp  "SysListView32"    ListView.cpp
//   "SysHeader32"      Header.cpp      "msctls_updown32"  UpDown.cpp
//   "SCROLLBAR"        ScrollBar.cpp   "BUTTON", "STATIC" Button.cpp
//
// There is no "COMBOBOX" class: the skinned combo box draws its own and uses
// an EDIT and a LISTBOX inside.

#include "platform/win/controls/Controls.h"
#include "platform/win/controls/ScrollInfo.h"

namespace win {

// Registers every class above; later calls do nothing.
void RegisterNativeControls();

// The blink period of the edit's caret (ms).
UINT GetCaretBlinkTime();

} // namespace win
