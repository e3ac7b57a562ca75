#pragma once
// "我的私麦": the members watching the own private mic, one row each with a
// check box; "断开" cuts every ticked member off (the room asks the engine)
// and takes their rows away. The list is rebuilt from the room's viewer
// list whenever the engine reports a change.

#include <cstdint>
#include <functional>

#include "platform/components/Form.h"

class TbsSkinButton;
class TbsSkinForm;
class TbsSkinListView;
class TbsSkinScrollBar;
class TLabel;
class TPersonMicManage;

using TCutPersonMicEvent = std::function<void(int32_t AUserID)>;

class TfrmPersonMic : public TForm {
public:
    explicit TfrmPersonMic(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmPersonMic"; }

    void SetPersonMicManage(const TPersonMicManage* AManage);
    void RefreshList();
    void btnCutPersonMicClick();
    TCutPersonMicEvent OnCutPersonMic;

    TbsSkinForm* SKF = nullptr;
    TLabel* Label1 = nullptr;
    TbsSkinListView* lvPersonMic = nullptr;
    TbsSkinScrollBar* sbVertical = nullptr;
    TbsSkinButton* btnCutPersonMic = nullptr;

private:
    const TPersonMicManage* manage_ = nullptr;
};

void BuildPersonMicLayout(TfrmPersonMic* F);
