/*
 * Shows a member's details in read-only boxes. Execute fills the form and then runs it modally;
 * Fill can also be used alone. Each Fill rewrites the boxes and the picture, so nothing of the
 * member shown before remains when the hidden form is used again.
 */
#include "Client/ClientUI/room/UserInfoForm.h"

#include <memory>

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/RoomParts.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Image.h"
#include "platform/components/ImageList.h"
#include "platform/components/Picture.h"
#include "skin/boxes/bsSkinEdit.h"

TfrmUserInfo::TfrmUserInfo(TComponent* AOwner) : TForm(AOwner) { BuildUserInfoLayout(this); }

int TfrmUserInfo::Execute(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP, const TRoomMember* AUser)
{
    Fill(AUserID, AGiftScore, AGold, AIP, AUser);
    return ShowModal();
}

void TfrmUserInfo::Fill(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP, const TRoomMember* AUser)
{
    edtUserID->SetText(std::to_string(AUserID));
    edtGiftScore->SetText(std::to_string(AGiftScore));
    edtGoldScore->SetText(std::to_string(AGold));
    edtIP->SetText(IPToStr(AIP));
    edtNickName->SetText(AUser ? AUser->NickName : std::string());
    edtUserType->SetText(AUser ? GetRoleName(AUser->Role) : std::string());
    edtUserOrder->SetText(AUser ? GetLevelName(AUser->Level) : std::string());
    TImageList* faces = gResModule ? gResModule->FaceList : nullptr;
    // An absent member, an absent face list or an index outside it clears the picture, or the
    // previous member's avatar would stay.
    if (!AUser || !faces || AUser->FaceIndex < 0 || AUser->FaceIndex >= faces->Count()) {
        Image1->Picture()->Clear();
        return;
    }
    auto head = std::make_unique<TBitmap>();
    head->SetSize(40, 40);
    faces->Draw(head->Canvas(), 0, 0, AUser->FaceIndex);
    Image1->Picture()->SetGraphic(std::move(head));
}

void TfrmUserInfo::btnOKClick(TObject*)
{
    ModalResult = mrOk;
    // A modal run ends through ModalResult; shown modelessly, the form has to be closed here.
    if (!Modal()) Close();
}

void TfrmUserInfo::FormClose(TObject*, TCloseAction& Action) { Action = TCloseAction::caHide; }
