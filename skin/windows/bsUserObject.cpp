/*
 * Hands painting to the form, with IDName telling which area is meant.
 */
#include "skin/windows/bsUserObject.h"

#include "skin/windows/bsSkinForm.h"

void TbsUserObject::Draw(TCanvas* cnvs, bool) { Parent->DoPaintEvent(IDName, cnvs, ObjectRect); }
