/*
 * Sets up the software update window, so far only its caption.
 */
#include "Client/ClientUI/app/DownloadForm.h"

TfrmDownload* frmDownload = nullptr;

TfrmDownload::TfrmDownload(TComponent* AOwner) : TForm(AOwner)
{
    SetCaption("软件更新");
}
