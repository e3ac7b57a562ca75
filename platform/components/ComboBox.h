#pragma once
// TComboBox: the combo box as placed on forms.

#include "platform/components/CustomComboBox.h"

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
    const char* ClassName() const override { return "TComboBox"; }
};
