#pragma once
// The horn dialog "小喇叭": a short formatted broadcast to the whole room
// that costs gold. The font size is always 10 points.

#include "Client/ClientUI/room/ChatSendDialog.h"

class TfrmLaba : public TChatSendDialog {
public:
    explicit TfrmLaba(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmLaba"; }

    TSendTextEvent OnSendLaba;

protected:
    bool Send(const std::string& AText) override { return OnSendLaba && OnSendLaba(AText); }
};
