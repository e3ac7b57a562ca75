#pragma once
// The member details "查看好友信息": read-only id, nickname, points, gold,
// address, level, role and avatar of a listed member, shown modally.

#include <cstdint>

#include "platform/components/Form.h"

class TImage;
class TbsSkinButton;
class TbsSkinEdit;
class TbsSkinForm;
struct TRoomMember;

class TfrmUserInfo : public TForm {
public:
    explicit TfrmUserInfo(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmUserInfo"; }

    // AUser may be nullptr when the member left meanwhile: the id and the
    // figures show, the rest stays empty.
    int Execute(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP, const TRoomMember* AUser);
    void Fill(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP, const TRoomMember* AUser);

    TbsSkinEdit* edtUserID = nullptr;
    TbsSkinEdit* edtNickName = nullptr;
    TbsSkinEdit* edtGiftScore = nullptr;
    TbsSkinEdit* edtGoldScore = nullptr;
    TbsSkinEdit* edtIP = nullptr;
    TbsSkinEdit* edtUserOrder = nullptr;
    TbsSkinEdit* edtUserType = nullptr;
    TImage* Image1 = nullptr;
    TbsSkinButton* btnOK = nullptr;
    TbsSkinForm* SKF = nullptr;

    void btnOKClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};

void BuildUserInfoLayout(TfrmUserInfo* F);
