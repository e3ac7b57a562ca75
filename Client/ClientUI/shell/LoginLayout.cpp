// The login window's layout: 412 x 283 client area, the banner across the
// top, the login line, account and password rows, the two check boxes and
// the three buttons.

#include "Client/ClientUI/shell/LoginForm.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/DialogFrame.h"
#include "platform/components/Edit.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/html/HtmlView.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinPasswordEdit.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinExCtrls.h"
#include "skin/windows/bsSkinForm.h"

namespace {

// Makes a control with the form as both owner and parent: the owner frees it, the parent shows it.
// The fields that keep the returned pointers therefore must not delete them.
template <class T>
T* Place(TfrmLogin* AForm, const char* AName, int ALeft, int ATop, int AWidth, int AHeight)
{
    T* c = new T(AForm);
    c->SetName(AName);
    c->SetParent(AForm);
    c->SetBounds(ALeft, ATop, AWidth, AHeight);
    return c;
}

// The label spans 52 to 136, so its right-justified text ends 4 pixels before the fields at 140.
// The 4 added to the top centres 14 pixels of text beside a field 21 high.
TLabel* RowLabel(TfrmLogin* AForm, const char* AName, int ATop, const char* ACaption)
{
    TLabel* l = Place<TLabel>(AForm, AName, 52, ATop + 4, 84, 14);
    l->SetAlignment(TAlignment::taRightJustify);
    // The captions are stored colon first for right-to-left reading: "：用户名" reads "用户名：".
    l->SetBiDiMode(TBiDiMode::bdRightToLeftReadingOnly);
    l->SetTransparent(true);
    l->SetCaption(ACaption);
    return l;
}

// All three buttons share top and size, so only the left edge varies. Lefts of 40, 156 and 272
// with a width of 100 give gaps of 16 and a margin of 40 on both sides of the 412 pixels.
TbsSkinButton* Button(TfrmLogin* AForm, const char* AName, int ALeft, const char* ACaption)
{
    auto* b = Place<TbsSkinButton>(AForm, AName, ALeft, 228, 100, 27);
    b->SetSkinData(ModuleSkin1());
    b->SetCaption(ACaption);
    return b;
}

// At 84 wide, the boxes at 140 and 230 stay 6 pixels apart; a longer caption needs both numbers
// changed.
TbsSkinCheckRadioBox* CheckBox(TfrmLogin* AForm, const char* AName, int ALeft, const char* ACaption)
{
    auto* c = Place<TbsSkinCheckRadioBox>(AForm, AName, ALeft, 184, 84, 20);
    // The login window shows its boxes in the skin's framed look.
    c->SetFlat(false);
    c->SetSkinData(ModuleSkin1());
    c->SetCaption(ACaption);
    return c;
}

} // namespace

// Creates the controls and hooks their events to the form's methods. The fields are set only here,
// so this has to run before anything else uses them. The handlers capture the form itself, which
// owns the controls.
void TfrmLogin::BuildLayout()
{
    SetName("frmLogin");
    SetCaption("用户登录");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize});
    SetClientSize(412, 283);
    Position = TPosition::poScreenCenter;
    Font()->SetName("宋体");
    Font()->SetSize(9);

    imgLoginbar = Place<TImage>(this, "imgLoginbar", 0, 0, 412, 65);
    // One pixel and hidden: the view serves for its navigation event, not for display.
    wbLoginBar = Place<THtmlView>(this, "wbLoginBar", 0, 0, 1, 1);
    wbLoginBar->SetVisible(false);
    wbLoginBar->OnNavigateComplete2 = [this](TObject* s, const std::string& u) { wbLoginBarNavigateComplete2(s, u); };

    // The three input rows start at 84, 116 and 148, a step of 32; label and field of a row are
    // given the same top.
    lbServers = RowLabel(this, "lbServers", 84, "：选择区域");
    cbbServers = Place<TbsSkinComboBox>(this, "cbbServers", 140, 84, 170, 21);
    cbbServers->SetSkinData(ModuleSkin1());
    cbbServers->OnChange = [this](TObject* s) { cbbServersChange(s); };

    lbUserID = RowLabel(this, "lbUserID", 116, "：用户名");
    cbbUserID = Place<TbsSkinComboBox>(this, "cbbUserID", 140, 116, 170, 21);
    // The edit style lets a name be typed as well as picked from the list.
    cbbUserID->SetStyle(TbsSkinCustomComboBoxStyle::bscbEditStyle);
    cbbUserID->SetSkinData(ModuleSkin1());
    cbbUserID->OnChange = [this](TObject* s) { cbbUserIDChange(s); };
    // The editor hands its typed characters to the box's OnKeyPress.
    cbbUserID->OnKeyPress = [this](TObject* s, char& k) { cbbUserIDKeyPress(s, k); };

    lbPassword = RowLabel(this, "lbPassword", 148, "：登录密码");
    edtPassword = Place<TbsSkinPasswordEdit>(this, "edtPassword", 140, 148, 170, 21);
    edtPassword->SetPasswordKind(TbsPasswordKind::pkRoundRect);
    edtPassword->SetSkinData(ModuleSkin1());
    edtPassword->OnKeyPress = [this](TObject* s, char& k) { edtPasswordKeyPress(s, k); };

    // Starts 8 pixels after the password field, which ends at 310, and 4 below its top, level with
    // the row's label.
    lbFindPwd = Place<TbsSkinLinkLabel>(this, "lbFindPwd", 318, 152, 60, 14);
    lbFindPwd->SetSkinData(ModuleSkin1());
    lbFindPwd->SetTransparent(true);
    lbFindPwd->SetCaption("密码找回");
    lbFindPwd->OnClick = [this](TObject* s) { lbFindPwdClick(s); };

    ckAutoLogin = CheckBox(this, "ckAutoLogin", 140, "自动登录");
    ckNotepwd = CheckBox(this, "ckNotepwd", 230, "记住密码");

    btnVisitorLogin = Button(this, "btnVisitorLogin", 40, "游客登录");
    btnVisitorLogin->OnClick = [this](TObject* s) { btnVisitorLoginClick(s); };
    btnLogin = Button(this, "btnLogin", 156, "登      录");
    btnLogin->OnClick = [this](TObject* s) { btnLoginClick(s); };
    btnLogin->OnKeyPress = [this](TObject* s, char& k) { btnLoginKeyPress(s, k); };
    btnRegist = Button(this, "btnRegist", 272, "注册新帐号");
    btnRegist->OnClick = [this](TObject* s) { btnRegistClick(s); };

    SKF = NewSkinFrame(this);
    // System menu and minimise only, no icon; the skin's custom objects ask.
    SKF->SetBorderIcons(biSystemMenu | biMinimize);
    SKF->SetShowIcon(false);
    SKF->OnActivateCustomObject = [this](const std::string& id, bool& visible) { SKFActivateCustomObject(id, visible); };

    // Focus goes to the box's inner editor, so this line must follow the creation of cbbUserID.
    SetActiveControl(cbbUserID->Editor);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}
