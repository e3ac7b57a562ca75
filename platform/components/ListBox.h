#pragma once
// TListBox: the list box as placed on forms.

#include "platform/components/CustomListBox.h"

class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
    const char* ClassName() const override { return "TListBox"; }
};
