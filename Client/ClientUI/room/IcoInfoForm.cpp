/*
 * Builds the legend window, then loads its picture; the layout has to run first because the
 * loading step writes into the image control the layout creates.
 */
#include "Client/ClientUI/room/IcoInfoForm.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Image.h"
#include "platform/components/Picture.h"
#include "platform/components/SysUtils.h"

TfrmIcoInfo::TfrmIcoInfo(TComponent* AOwner) : TForm(AOwner)
{
    BuildIcoInfoLayout(this);
    FormCreate();
}

void TfrmIcoInfo::FormCreate()
{
    // Without the resource library the window still opens, just with no picture.
    if (!gResDLL)
        return;
    try {
        if (auto gif = gResDLL->GetResStream("icoinfos", "GIF")) {
            imgicoinfos->Picture()->LoadFromStream(*gif);
            imgicoinfos->SetAnimate(true);
        }
    } catch (const Exception& e) {
        WriteLog("icoinfos: " + e.Message);
    }
}
