/*
 * Gives TCustomEdit a concrete class name; everything else is inherited unchanged.
 */
#pragma once
// TEdit: a single-line edit.

#include "platform/components/CustomEdit.h"

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    const char* ClassName() const override { return "TEdit"; }
};
