#pragma once
// The room-notice editor "公告": the horn dialog's twin for a notice of up
// to 800 characters in the writer's own font size.

#include "Client/ClientUI/room/ChatSendDialog.h"

class TfrmNotify : public TChatSendDialog {
public:
    explicit TfrmNotify(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmNotify"; }

    TSendTextEvent OnSendNotify;

    void btnSelectEmotionClick(TObject*) {}

protected:
    bool Send(const std::string& AText) override { return OnSendNotify && OnSendNotify(AText); }
};
