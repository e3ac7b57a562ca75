#include "Client/ClientUI/av/ControlFrame.h"

#include "Client/ClientUI/app/ResModule.h"
#include "platform/components/PopupMenu.h"
#include "platform/components/MenuItem.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/menus/bsSkinMenus.h"

namespace {

TbsSkinButton* Button(TframeControl* F, const char* name, int x, int y, int w, int h, const char* caption,
                      const char* skin)
{
    auto* b = new TbsSkinButton(F);
    b->SetName(name);
    b->SetParent(F);
    b->SetBounds(x, y, w, h);
    b->SetSkinDataName(skin);
    b->SetSkinData(ModuleSkin1());
    b->SetCaption(caption);
    return b;
}

} // namespace

TframeControl::TframeControl(TComponent* AOwner) : TFrame(AOwner)
{
    SetBounds(0, 0, 187, 85);
    btnAudioset = Button(this, "btnAudioset", 5, 5, 58, 23, "音频设置", "button");
    btnVideoSet = Button(this, "btnVideoSet", 5, 35, 58, 23, "视频设置", "button");
    btnAddMic = Button(this, "btnAddMic", 64, 3, 59, 57, "", "toolbutton_control_tool5");
    btnPersonMicmanager = Button(this, "btnPersonMicmanager", 124, 5, 58, 23, "私麦管理", "button");
    btnRoomManager = Button(this, "btnRoomManager", 124, 35, 58, 23, "房主管理", "button");
    for (TbsSkinButton* b : {btnPersonMicmanager, btnRoomManager})
        b->SetAnchors(TAnchors(akTop | akRight));
    btnAddMic->OnClick = [this](TObject*) { btnAddMicClick(); };

    bsSkinPopupMenu1 = new TbsSkinPopupMenu(this);
    bsSkinPopupMenu1->SkinData = ModuleSkin1();
    struct Entry {
        TMenuItem** item;
        const char* caption;
        int image;
        int16_t kind;
    };
    const Entry entries[] = {{&N1, "公麦", 0, 1},
                             {&N2, "私麦(所有人可连)", 1, 2},
                             {&VIP1, "私麦(VIP可连)", 2, 3},
                             {&N3, "私麦(需我同意可连)", 3, 4},
                             {&N4, "下麦", -1, 0}};
    for (const Entry& e : entries) {
        auto* item = new TMenuItem(bsSkinPopupMenu1);
        item->Caption = e.caption;
        item->ImageIndex = e.image;
        const int16_t kind = e.kind;
        item->OnClick = [this, kind](TObject*) {
            if (OnMicRequest)
                OnMicRequest(kind);
        };
        bsSkinPopupMenu1->Items()->Add(item);
        *e.item = item;
    }
}

void TframeControl::btnAddMicClick()
{
    win::POINT p{};
    win::GetCursorPos(&p);
    bsSkinPopupMenu1->Popup(p.x, p.y);
}
