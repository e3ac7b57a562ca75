#pragma once
// An area of the frame that the application paints itself through the
// form's OnPaintEvent, with or without a skin.

#include "skin/windows/bsActiveSkinObject.h"

class TbsUserObject : public TbsActiveSkinObject {
public:
    using TbsActiveSkinObject::TbsActiveSkinObject;
    void Draw(TCanvas* cnvs, bool update) override;
};
