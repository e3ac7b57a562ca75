#pragma once
// The update download window: fetches the installer through the engine
// library's download service, shows its progress and runs it when complete.
//
// FIXME: only the window's shell is here so far.

#include "platform/components/Form.h"

class TfrmDownload : public TForm {
public:
    explicit TfrmDownload(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmDownload"; }
};

// Made once, owned by the login window, when the update is first offered.
extern TfrmDownload* frmDownload;
