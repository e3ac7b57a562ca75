/*
 * Lets a user change nickname, face and password in one dialog. Fill loads the current values and
 * keeps the old nickname and password hash, against which the OK button later checks the input.
 * The face comes from a shared picker that reports back through a callback. Only when every check
 * has passed is the result handed to OnModifyInfo, and its answer decides whether the dialog
 * closes.
 */
#include "Client/ClientUI/room/MyInfoSetForm.h"

#include <memory>

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/MD5.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/SelectFace.h"
#include "libs/sdk/TextRules.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Image.h"
#include "platform/components/ImageList.h"
#include "platform/components/Picture.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Screen.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinPasswordEdit.h"
#include "skin/controls/bsSkinCheckRadioBox.h"

TFacePlace::TFacePlace(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }

void TFacePlace::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
        // The base class handles the focus change first; the repaint then draws or removes the
        // focus rectangle, which Paint shows only while focused.
        TCustomControl::Dispatch(m);
        Invalidate();
        return;
    case win::WM_LBUTTONDOWN:
        if (CanFocus()) SetFocus();
        break;
    case win::WM_KEYDOWN:
        // Space and Enter act as a click for keyboard users. With no handler set, the key goes on
        // to the base class.
        if ((m.WParam == win::VK_SPACE || m.WParam == win::VK_RETURN) && OnChoose) {
            OnChoose(this);
            return;
        }
        break;
    default: break;
    }
    TCustomControl::Dispatch(m);
}

void TFacePlace::Paint()
{
    if (!HandleAllocated() || !Focused()) return;
    const win::RECT r{0, 0, GetWidth(), GetHeight()};
    Canvas()->DrawFocusRect(r);
}

TfrmMyInfoSet::TfrmMyInfoSet(TComponent* AOwner) : TForm(AOwner) { BuildMyInfoSetLayout(this); }

TfrmMyInfoSet::~TfrmMyInfoSet()
{
    // The picker outlives the dialog: it must not report to a freed one.
    if (frmSelectFace) {
        frmSelectFace->OnSelectFace = nullptr;
        frmSelectFace->Hide();
    }
}

void TfrmMyInfoSet::Dispatch(TMessage& m)
{
    // A press on a password box that is off (the form takes it, as a disabled
    // window takes no press) takes the keyboard from the box that had it:
    // what is typed next lands nowhere, never in the nickname.
    if (m.Msg == win::WM_LBUTTONDOWN) {
        // The coordinates are signed 16-bit halves of LParam; without the cast, 0xFFF6 would read
        // as 65526 instead of -10.
        const win::POINT p{static_cast<int16_t>(win::LOWORD(m.LParam)), static_cast<int16_t>(win::HIWORD(m.LParam))};
        for (TbsSkinPasswordEdit* e : {edtOldPwd, edtNewPwd, edtAffirmPwd})
            if (const win::RECT r = e->BoundsRect(); !e->GetEnabled() && win::PtInRect(&r, p)) {
                // Clears the form's own record of the focused control as well as moving the system
                // focus to the form window.
                SetFocusedControl(nullptr);
                if (HandleAllocated()) win::SetFocus(Handle());
            }
    }
    TForm::Dispatch(m);
}

int TfrmMyInfoSet::Execute(int32_t AUserID, int32_t AFaceIndex, const std::string& ANickName,
                           const std::string& APwdHash)
{
    // The fields must be filled before the modal loop starts, as ShowModal returns only when the
    // dialog is done.
    Fill(AUserID, AFaceIndex, ANickName, APwdHash);
    return ShowModal();
}

void TfrmMyInfoSet::Fill(int32_t AUserID, int32_t AFaceIndex, const std::string& ANickName,
                         const std::string& APwdHash)
{
    edtUserID->SetText(std::to_string(AUserID));
    edtNickName->SetText(ANickName);
    // Kept as given, so that btnOKClick can tell a new nickname from an unchanged one.
    nickName_ = ANickName;
    pwdHash_ = APwdHash;
    FaceIndex = AFaceIndex;
    ShowFace();
    // Brings the boxes in line with the check box, which may already be set; if it is off, they
    // are emptied too.
    EnablePasswords(ChkModifyPwd->GetChecked());
}

void TfrmMyInfoSet::ShowFace()
{
    TImageList* faces = gResModule ? gResModule->FaceList : nullptr;
    // An index outside the list, or no list at all, leaves the picture blank. With 10 faces, 0 to
    // 9 are drawn.
    if (!faces || FaceIndex < 0 || FaceIndex >= faces->Count()) {
        Image1->Picture()->Clear();
        return;
    }
    auto head = std::make_unique<TBitmap>();
    head->SetSize(40, 40);
    // The white ground shows wherever the face image is transparent.
    head->Canvas()->Brush()->SetColor(clWhite);
    head->Canvas()->FillRect(win::RECT{0, 0, 40, 40});
    faces->Draw(head->Canvas(), 0, 0, FaceIndex);
    Image1->Picture()->SetGraphic(std::move(head));
}

void TfrmMyInfoSet::EnablePasswords(bool AOn)
{
    for (TbsSkinPasswordEdit* e : {edtOldPwd, edtNewPwd, edtAffirmPwd}) {
        e->SetEnabled(AOn);
        e->SetSkinDataName(AOn ? "edit" : "");
        // Switching the boxes off drops what was typed, so turning them on again starts empty.
        if (!AOn) e->SetText("");
    }
}

void TfrmMyInfoSet::ClearPasswords()
{
    for (TbsSkinPasswordEdit* e : {edtOldPwd, edtNewPwd, edtAffirmPwd}) e->SetText("");
}

void TfrmMyInfoSet::ChkModifyPwdClick(TObject*) { EnablePasswords(ChkModifyPwd->GetChecked()); }

void TfrmMyInfoSet::Image1Click(TObject* Sender)
{
    win::POINT p{};
    // From the keyboard the picker opens under the picture, not at the pointer.
    if (Sender == pnlFace)
        p = pnlFace->ClientToScreen(win::POINT{0, pnlFace->GetHeight()});
    else
        win::GetCursorPos(&p);
    TfrmSelectFace* picker = EnsureSelectFace();
    // Set at each opening because the picker is shared and outlives this dialog; the destructor
    // takes the callback away again.
    picker->OnSelectFace = [this] { FaceChosen(); };
    picker->ShowAt(p.x, p.y);
}

void TfrmMyInfoSet::FaceChosen()
{
    if (!frmSelectFace) return;
    FaceIndex = frmSelectFace->FaceIndex;
    ShowFace();
}

void TfrmMyInfoSet::btnOKClick(TObject*)
{
    if (Trim(edtNickName->GetText()).empty()) {
        MessageBox("昵称不能为空", "错误", MB_OK | MB_ICONERROR);
        return;
    }
    // The service keeps no blank at either end of a nickname.
    const std::string nick = Trim(StripHtmlTags(edtNickName->GetText()));
    if (!sdk::ValidNickName(nick)) {
        // What the service would refuse is kept in the box for the user to mend.
        if (nick.size() > sdk::kMaxNickNameBytes)
            MessageBox("昵称最长" + std::to_string(sdk::kMaxNickNameBytes) + "个字节（" +
                           std::to_string(sdk::kMaxNickNameBytes / 2) + "个汉字），请改短后再确定。",
                       "错误", MB_OK | MB_ICONERROR);
        else
            MessageBox("昵称中有不能保存的字符，请修改后再确定。", "错误", MB_OK | MB_ICONERROR);
        return;
    }
    // A new nickname must read as something (the service refuses it too).
    if (nick != nickName_ && !sdk::ValidNewNickName(nick)) {
        MessageBox("昵称不能只有空格和标点，请修改后再确定。", "错误", MB_OK | MB_ICONERROR);
        return;
    }
    // Stays empty when the password is not being changed, which is how the handler can tell.
    std::string newHash;
    if (ChkModifyPwd->GetChecked()) {
        // The old password is checked here against the hash given to Fill. The comparison is of
        // plain text, so that hash must be in the same form as MD5Hex writes, letter case
        // included.
        if (MD5Hex(edtOldPwd->GetText()) != pwdHash_) {
            ClearPasswords();
            MessageBox("您输入的旧密码不正确，请重新输入", "密码修改错误", MB_OK | MB_ICONERROR);
            return;
        }
        const std::string pwd = NewPassword();
        if (edtAffirmPwd->GetText() != pwd) {
            ClearPasswords();
            MessageBox("您两次输入的密码不一致，请重新输入。", "密码修改错误", MB_OK | MB_ICONERROR);
            return;
        }
        newHash = MD5Hex(pwd);
    }
    // A handler that returns false keeps the dialog open with the input intact. With no handler
    // set, the dialog simply closes as accepted.
    if (OnModifyInfo && !OnModifyInfo(pwdHash_, nick, newHash, FaceIndex)) return;
    ModalResult = mrOk;
    // In a modal run, setting ModalResult ends the loop; a window shown otherwise has to be closed
    // explicitly.
    if (!Modal()) Close();
}

std::string TfrmMyInfoSet::NewPassword() const
{
    // As typed: the login box sends a password as typed, blanks and all.
    return ChkModifyPwd->GetChecked() ? edtNewPwd->GetText() : std::string();
}

void TfrmMyInfoSet::btnCancelClick(TObject*)
{
    ModalResult = mrCancel;
    if (!Modal()) Close();
}

// Closing through this handler asks for the form to be freed, so no pointer to it should be used
// afterwards.
void TfrmMyInfoSet::FormClose(TObject*, TCloseAction& Action) { Action = TCloseAction::caFree; }
