#pragma once
// The own-profile dialog "个人设置": nickname, avatar and, when asked for,
// a new password checked against the current one. It reports through
// OnModifyInfo and frees itself when it closes.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/components/CustomControl.h"
#include "platform/components/Form.h"

class TImage;
class TLabel;
class TbsSkinButton;
class TbsSkinCheckRadioBox;
class TbsSkinEdit;
class TbsSkinForm;
class TbsSkinPasswordEdit;

// APwdHash, ANickName, ANewPwdHash ("" when the password stays), AFaceIndex;
// true when the change went out (the dialog stays open otherwise).
using TModifyInfoEvent = std::function<bool(const std::string& APwdHash, const std::string& ANickName,
                                            const std::string& ANewPwdHash, int32_t AFaceIndex)>;

// The avatar's place: the picture inside a frame the keyboard reaches (Tab),
// where Space or Enter opens the picker as a click on the picture does.
class TFacePlace : public TCustomControl {
public:
    explicit TFacePlace(TComponent* AOwner);
    const char* ClassName() const override { return "TFacePlace"; }
    TNotifyEvent OnChoose;
    void Dispatch(TMessage& m) override;

protected:
    void Paint() override;
};

class TfrmMyInfoSet : public TForm {
public:
    explicit TfrmMyInfoSet(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmMyInfoSet"; }

    // Fills the dialog and runs it modally.
    int Execute(int32_t AUserID, int32_t AFaceIndex, const std::string& ANickName, const std::string& APwdHash);
    // The filling part of Execute, without showing.
    void Fill(int32_t AUserID, int32_t AFaceIndex, const std::string& ANickName, const std::string& APwdHash);
    void FaceChosen();
    // The new password as typed ("" when the password stays).
    std::string NewPassword() const;

    int32_t FaceIndex = 0;
    TModifyInfoEvent OnModifyInfo;

    TbsSkinEdit* edtUserID = nullptr;
    TbsSkinEdit* edtNickName = nullptr;
    TbsSkinPasswordEdit* edtOldPwd = nullptr;
    TbsSkinPasswordEdit* edtNewPwd = nullptr;
    TbsSkinPasswordEdit* edtAffirmPwd = nullptr;
    TFacePlace* pnlFace = nullptr;
    TImage* Image1 = nullptr;
    TbsSkinCheckRadioBox* ChkModifyPwd = nullptr;
    TbsSkinButton* btnOK = nullptr;
    TbsSkinButton* btnCancel = nullptr;
    TbsSkinForm* SKF = nullptr;

    void ChkModifyPwdClick(TObject* Sender);
    void Image1Click(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Dispatch(TMessage& m) override;
    ~TfrmMyInfoSet() override;

private:
    void ShowFace();
    void EnablePasswords(bool AOn);
    void ClearPasswords();
    std::string pwdHash_;
    std::string nickName_; // as the dialog was given it: his to keep whatever it reads as
};

void BuildMyInfoSetLayout(TfrmMyInfoSet* F);
