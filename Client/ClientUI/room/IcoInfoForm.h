#pragma once
// The icon legend "图标说明": one picture from the resource pack explaining
// the badges and icons of the room, shown modally.

#include "platform/components/Form.h"

class TImage;
class TbsSkinForm;

class TfrmIcoInfo : public TForm {
public:
    explicit TfrmIcoInfo(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmIcoInfo"; }

    TImage* imgicoinfos = nullptr;
    TbsSkinForm* SKF = nullptr;

    // Reads the picture "icoinfos" (GIF) of the resource pack; a missing or
    // damaged one leaves the window empty.
    void FormCreate();
};

void BuildIcoInfoLayout(TfrmIcoInfo* F);
