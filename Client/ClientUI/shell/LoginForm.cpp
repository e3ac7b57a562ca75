#include "Client/ClientUI/shell/LoginForm.h"
#include "platform/win/Encoding.h"

#include "Client/ClientUI/core/AES.h"
#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/shell/DownloadForm.h"
#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/shell/WbRegistForm.h"
#include "platform/components/Application.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Edit.h"
#include "platform/components/Image.h"
#include "platform/components/IniFiles.h"
#include "platform/html/HtmlView.h"
#include "platform/win/DiskIo.h"
#include "platform/win/Files.h"
#include "skin/boxes/bsSkinPasswordEdit.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinExCtrls.h"

TfrmLogin* frmLogin = nullptr;

namespace {

constexpr char kEnter = '\r';
constexpr char kBackspace = '\b';

const char* const kFontKeys[] = {"roomfont", "notifyfont", "labafont"};

// The characters an account text is made of.
bool IsAccountKey(char AKey)
{
    return AKey == kBackspace || AKey == kEnter || AKey == ' ' || AKey == '-' || AKey == '.' || AKey == '_' ||
           (AKey >= '0' && AKey <= '9') || (AKey >= 'A' && AKey <= 'Z') || (AKey >= 'a' && AKey <= 'z');
}

// A name that stays one folder below "Users\": no separator (a trail byte
// of a double-byte character is not one), not "." or "..".
bool IsPlainFolderName(const std::string& AName)
{
    if (AName.empty() || AName == "." || AName == "..") return false;
    for (size_t i = 0; i < AName.size(); i += win::CharLen(AName, i)) {
        const char c = AName[i];
        if (c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

void ErrorBox(const std::string& AText, const std::string& ACaption)
{
    MessageBox(AText, ACaption, MB_OK | MB_ICONERROR);
}

// Focus moves only to a control the user can reach; a hidden window (the
// hall works with it before it shows) has none.
void FocusIfPossible(TWinControl* AControl)
{
    if (AControl && AControl->CanFocus()) AControl->SetFocus();
}

// Remembered accounts are one user's own: they live in that user's folder,
// never in the program folder every user of the machine shares.
std::string UsersFolder() { return UserDataFolder() + "Users"; }

std::string LastLoginFile() { return UserDataFolder() + "lastlogin.dat"; }

} // namespace

TfrmLogin::TfrmLogin(TComponent* AOwner, ILoginHall& AHall) : TForm(AOwner), hall_(AHall)
{
    // The global names the window while it is being made, as for the hall:
    // its creation may already run queued work that reads it.
    frmLogin = this;
    TLayoutScope scope(this);
    BuildLayout();
}

TfrmLogin::~TfrmLogin()
{
    // The download window goes with its owner; the global must not outlive it.
    if (frmDownload && frmDownload->Owner() == this) frmDownload = nullptr;
    if (frmLogin == this) frmLogin = nullptr;
}

void TfrmLogin::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    // Its own task-bar button: a top-level window of the desktop, not of the
    // application's hidden main window.
    Params.WndParent = 0;
    Params.Style |= win::WS_SYSMENU | win::WS_MINIMIZEBOX;
}

// ---------------------------------------------------------------- creation

void TfrmLogin::FormCreate(TObject*)
{
    // The window already paints off screen; the GIF banner stays unless the
    // banner page proves to be there.
    if (gResDLL) {
        try {
            if (auto gif = gResDLL->GetResStream("imageLoginBar", "GIF")) imgLoginbar->Picture()->LoadFromStream(*gif);
        } catch (const Exception& e) {
            WriteLog(e.Message);
        }
    }
    const std::string web = hall_.WebURL();
    lbFindPwd->URL = web + "Pwd_Set.jsp";

    cbbServers->Items()->Clear();
    cbbServers->Items()->Add("Quenlo视频-电信登录点");
    cbbServers->Items()->Add("Quenlo视频-网通登录点");
    const int32_t line = ReadNetType();
    if (line >= 0 && line < cbbServers->Items()->Count()) cbbServers->SetItemIndex(line);

    wbLoginBar->SetBounds(wbLoginBar->GetLeft(), wbLoginBar->GetTop(), 1, 1);
    wbLoginBar->Navigate(web + "LoginBar.html");
    wbLoginBar->SetVisible(false);

    LoadAccounts();
    Application->Title.clear();
}

void TfrmLogin::FormShow(TObject*) { SetBusy(false); }

// ---------------------------------------------------------------- accounts

std::string TfrmLogin::ConfigFileOf(const std::string& AAccount)
{
    if (!IsPlainFolderName(AAccount)) return {};
    return UserConfigFile(AAccount);
}

void TfrmLogin::EnsureUsersFolder()
{
    if (!win::DirectoryExists(UsersFolder())) win::MakePrivateDir(UsersFolder());
}

void TfrmLogin::LoadAccounts()
{
    cbbUserID->Items()->Clear();
    cbbUserID->SetText("");
    edtPassword->SetText("");
    ckNotepwd->SetChecked(false);
    ckAutoLogin->SetChecked(false);
    EnsureUsersFolder();

    std::string last;
    const std::string lastFile = LastLoginFile();
    // Written at every sign-in: a kill then leaves its temporary, as below.
    win::disk::RemoveAtomicLeftovers(win::MapPath(lastFile));
    if (win::FileExists(lastFile)) last = TMemIniFile(lastFile).ReadString("lastuser", "userid", "");

    // Visitors' accounts are mostly for one visit and stay out of the list;
    // one that holds gold or points, and the one last signed in, are listed,
    // so that their owner reaches them by the name they sign in with.
    for (const win::DirEntry& e : win::ListFolder(UsersFolder() + "\\")) {
        if (!e.isDir) continue;
        const std::string config = ConfigFileOf(e.name);
        if (config.empty()) continue;
        // A save cut short by a kill leaves its temporary, which may hold a
        // password the user has since asked to forget.
        win::disk::RemoveAtomicLeftovers(win::MapPath(config));
        if (!win::FileExists(config)) continue;
        const TMemIniFile ini(config);
        if (ini.ReadString("user", "type", "0") != "guest" || ini.ReadString("user", "holds", "0") == "1" ||
            e.name == last)
            cbbUserID->Items()->Add(e.name);
    }
    if (cbbUserID->Items()->Count() > 0) {
        cbbUserID->SetItemIndex(0);
        const int i = cbbUserID->Items()->IndexOf(last);
        if (i >= 0) cbbUserID->SetItemIndex(i);
    }
    LoadAccountSettings(Trim(cbbUserID->GetText()));
}

void TfrmLogin::LoadAccountSettings(const std::string& AAccount)
{
    const std::string config = ConfigFileOf(AAccount);
    if (config.empty() || !win::FileExists(config)) return;
    const TMemIniFile ini(config);

    std::string password;
    bool remembered = false;
    if (ini.ReadString("user", "isp", "0") == "1") {
        const std::string stored = ini.ReadString("user", "path", "");
        remembered = !stored.empty();
        if (remembered) {
            try {
                // As it was typed: a blank at either end is part of it.
                password = DecryptText(stored, kPasswordKey, kb128);
            } catch (const Exception& e) {
                // A damaged entry remembers nothing.
                remembered = false;
                WriteLog(config + ": " + e.Message);
            }
        }
    }
    edtPassword->SetText(password);
    ckNotepwd->SetChecked(remembered);

    std::string* const fonts[] = {&gRoomFont, &gNotifyFont, &gLabaFont};
    for (size_t i = 0; i < std::size(fonts); ++i) {
        std::string value = ini.ReadString("Font", kFontKeys[i], kDefaultFontText);
        *fonts[i] = Trim(value).empty() ? kDefaultFontText : value;
    }
}

namespace {

// Whether a settings file still holds a remembered password.
bool HoldsPassword(const std::string& AConfig)
{
    if (!win::FileExists(AConfig))
        return false;
    const TMemIniFile ini(AConfig);
    return ini.ReadString("user", "isp", "0") == "1" || !ini.ReadString("user", "path", "").empty();
}

// A password the user asked to forget that its file could not be rewritten
// to drop (a full or read-only disk): the file keeps the user's other
// settings, and the user is told where the password still lies.
void ForgetOrSay(const std::string& AConfig)
{
    if (!HoldsPassword(AConfig))
        return;
    ErrorBox("无法清除记住的密码，它仍保存在文件 " + win::Utf8ToAnsi(win::MapPath(AConfig)) + " 中。", "提示");
}

} // namespace

void TfrmLogin::SaveSettings()
{
    const std::string acc = Trim(AccountText());
    EnsureUsersFolder();
    if (acc.empty()) return;
    // The login has succeeded: settings that cannot be written do not undo
    // it, and one file that cannot be written keeps no other from being.
    try {
        TIniFile(LastLoginFile()).WriteString("lastuser", "userid", acc);
    } catch (const Exception& e) {
        WriteLog(e.Message);
    }
    const std::string config = ConfigFileOf(acc);
    if (config.empty()) return;
    const bool remember = ckNotepwd->GetChecked();
    try {
        // The remembered password lives here: the folder and the file are the
        // user's alone, also when an earlier version left them readable.
        const std::string folder = UsersFolder() + "\\" + acc;
        if (!win::MakePrivateDir(folder)) {
            WriteLog("Cannot make the folder private: " + folder);
            return;
        }
        // A file removed to forget a password is made again.
        if (!win::FileExists(config)) {
            TMemIniFile first(config);
            first.SetPrivate(true);
            first.WriteString("user", "path", "");
            for (const char* key : kFontKeys) first.WriteString("font", key, kDefaultFontText);
            first.UpdateFile();
        }
        TMemIniFile ini(config);
        ini.SetPrivate(true);
        if (LoginMode == kRegisterVisitor) ini.WriteString("user", "type", "guest");
        if (remember) {
            ini.WriteString("user", "path", EncryptString(PasswordText(), kPasswordKey, kb128));
            ini.WriteString("user", "isp", "1");
        } else {
            ini.WriteString("user", "path", "");
            ini.WriteString("user", "isp", "0");
        }
        ini.UpdateFile();
        return;
    } catch (const Exception& e) {
        WriteLog(e.Message);
    }
    if (remember)
        ErrorBox("无法保存设置，密码没有被记住。", "提示");
    else
        ForgetOrSay(config);
}

void RememberChangedPassword(const std::string& ALoginAccount, const std::string& AConfigFile,
                             const std::string& APassword)
{
    if (APassword.empty()) return;
    // The login window remembers under the account text as typed (a name or
    // the number); the number's own entry, when it remembers one, follows too.
    std::string files[] = {TfrmLogin::ConfigFileOf(Trim(ALoginAccount)), AConfigFile};
    if (files[1] == files[0]) files[1].clear();
    for (const std::string& config : files) {
        if (config.empty() || !win::FileExists(config)) continue;
        try {
            TMemIniFile ini(config);
            if (ini.ReadString("user", "isp", "0") != "1") continue;
            ini.SetPrivate(true);
            ini.WriteString("user", "path", EncryptString(APassword, kPasswordKey, kb128));
            ini.UpdateFile();
        } catch (const Exception& e) {
            // The old password would be filled in at the next start: it is
            // forgotten rather than kept stale, or the user is told.
            WriteLog(config + ": " + e.Message);
            ErrorBox("无法记住新密码，下次登录时请输入新密码。", "提示");
            ForgetOrSay(config);
        }
    }
}

void RememberVisitorHolds(const std::string& ALoginAccount)
{
    const std::string config = TfrmLogin::ConfigFileOf(Trim(ALoginAccount));
    if (config.empty() || !win::FileExists(config)) return;
    try {
        TMemIniFile ini(config);
        if (ini.ReadString("user", "type", "0") != "guest" || ini.ReadString("user", "holds", "0") == "1") return;
        ini.SetPrivate(true);
        ini.WriteString("user", "holds", "1");
        ini.UpdateFile();
    } catch (const Exception& e) {
        // Listed all the same while it is the last account signed in.
        WriteLog(config + ": " + e.Message);
    }
}

int32_t TfrmLogin::ReadPromotionID()
{
    return TMemIniFile(gAppPath + "loginsl.dat").ReadInteger("Other", "PromotionID", 0);
}

// ---------------------------------------------------------------- keys

void TfrmLogin::cbbUserIDKeyPress(TObject*, char& Key)
{
    if (!IsAccountKey(Key)) {
        Key = 0;
        return;
    }
    if (Key == kEnter) {
        Key = 0;
        if (AccountText().empty())
            ErrorBox("请输入帐号或用户号！", "LoginError");
        else if (!PasswordText().empty())
            FocusIfPossible(edtPassword);
        else
            btnLoginClick(btnLogin);
        return;
    }
    edtPassword->SetText("");
    ckNotepwd->SetChecked(false);
}

void TfrmLogin::edtPasswordKeyPress(TObject*, char& Key)
{
    if (Key != kEnter) return;
    Key = 0;
    if (AccountText().empty())
        ErrorBox("请输入帐号或用户号！", "LoginError");
    else if (PasswordText().empty())
        ErrorBox("请输入用户密码！", "LoginError");
    else
        btnLoginClick(btnLogin);
}

void TfrmLogin::btnLoginKeyPress(TObject*, char& Key)
{
    Key = 0;
    btnLoginClick(btnLogin);
}

// ---------------------------------------------------------------- the login

void TfrmLogin::cbbServersChange(TObject*) { WriteNetType(cbbServers->GetItemIndex()); }

void TfrmLogin::cbbUserIDChange(TObject*) { LoadAccountSettings(Trim(cbbUserID->GetText())); }

void TfrmLogin::lbFindPwdClick(TObject*) {}

void TfrmLogin::btnLoginClick(TObject*)
{
    if (AccountText().empty() || PasswordText().empty()) {
        ErrorBox("帐号和密码不能为空！", "登录错误");
        FocusIfPossible(edtPassword);
        return;
    }
    SetBusy(true);
    hall_.ConnectLoginServer(1);
}

std::string TfrmLogin::AccountText() { return cbbUserID->GetText(); }

std::string TfrmLogin::PasswordText() { return edtPassword->GetText(); }

void TfrmLogin::ShowLoginError(const std::string& AText)
{
    LoginMode = kLoginModeRefused;
    ErrorBox(AText, "登录失败");
    edtPassword->SetText("");
    SetBusy(false);
    FocusIfPossible(edtPassword);
}

bool TfrmLogin::LoginFinished(int AResult)
{
    if (AResult == 0) {
        const std::string account = AccountText();
        if (!hall_.CheckSingleLogin(account)) {
            // A refused login: a visitor's mode must not carry over to the
            // next account signed in from this window, which would then be
            // saved as a visitor's and vanish from the list.
            LoginMode = 3;
            hall_.ReleaseLoginMutex();
            ErrorBox("该用户号已经在本机上登录了！", "提示");
            SetBusy(false);
            return false;
        }
        ModalResult = mrOk;
        gLoginAccount = account;
        SaveSettings();
    } else if (AResult == 1) {
        ModalResult = mrCancel;
    }
    return true;
}

bool TfrmLogin::AskYesNo(const std::string& AText, const std::string& ACaption)
{
    return MessageBox(AText, ACaption, MB_YESNO | MB_ICONINFORMATION) == mrYes;
}

void TfrmLogin::HideLoginWindow() { Hide(); }

bool TfrmLogin::OpenUpdate()
{
    if (!frmDownload) frmDownload = new TfrmDownload(this);
    if (frmDownload->ShowModal() != kInstallerNotStarted) return true;
    // The user was told where the installer is: the login window comes back
    // rather than the program ending without it having run.
    ModalResult = mrNone;
    Show();
    SetBusy(false);
    return false;
}

void TfrmLogin::SetBusy(bool ABusy)
{
    for (TControl* c : {static_cast<TControl*>(cbbUserID), static_cast<TControl*>(edtPassword),
                        static_cast<TControl*>(btnLogin)})
        c->SetEnabled(!ABusy);
}

void TfrmLogin::SetInputsEnabled(bool AEnabled)
{
    for (TControl* c : {static_cast<TControl*>(cbbUserID), static_cast<TControl*>(edtPassword),
                        static_cast<TControl*>(lbFindPwd), static_cast<TControl*>(ckNotepwd),
                        static_cast<TControl*>(btnVisitorLogin), static_cast<TControl*>(btnLogin),
                        static_cast<TControl*>(btnRegist)})
        c->SetEnabled(AEnabled);
}

// ---------------------------------------------------------------- registration

void TfrmLogin::LoginWith(const std::string& AAccount, const std::string& APassword)
{
    SetInputsEnabled(true);
    if (AAccount.empty() || APassword.empty()) return;
    cbbUserID->SetText(AAccount);
    edtPassword->SetText(APassword);
    btnLoginClick(btnLogin);
}

void TfrmLogin::OpenRegistration(uint8_t ARegisterType)
{
    LoginMode = ARegisterType;
    auto* regist = new TfrmWbRegist(this);
    regist->WebURL = hall_.WebURL();
    regist->RegisterType = ARegisterType;
    regist->PromotionID = ReadPromotionID();
    if (ARegisterType == kRegisterVisitor) {
        // The visitor's password is remembered once there is one; a refusal
        // says why and leaves the window as it was.
        regist->OnAccount = [this](const std::string& a, const std::string& p) {
            if (!a.empty() && !p.empty())
                ckNotepwd->SetChecked(true);
            LoginWith(a, p);
        };
        regist->OnRefused = [this](const std::string& AReason) {
            LoginMode = kLoginModeRefused;
            ErrorBox(AReason, "登录失败");
        };
        SetInputsEnabled(false);
        regist->VisitorLogin();
    } else {
        regist->OnAccount = [this](const std::string& a, const std::string& p) { LoginWith(a, p); };
        regist->ShowModal();
    }
}

void TfrmLogin::btnVisitorLoginClick(TObject*) { OpenRegistration(kRegisterVisitor); }

void TfrmLogin::btnRegistClick(TObject*) { OpenRegistration(kRegisterNew); }

// ---------------------------------------------------------------- frame and banner

void TfrmLogin::SKFActivateCustomObject(const std::string& IDName, bool& ObjectVisible)
{
    if (IDName == "minimizebutton") ObjectVisible = true;
}

void TfrmLogin::wbLoginBarNavigateComplete2(TObject*, const std::string&)
{
    if (!FindPageElement(wbLoginBar->Document(), "successed")) return;
    wbLoginBar->SetBounds(imgLoginbar->GetLeft(), imgLoginbar->GetTop(), imgLoginbar->GetWidth(),
                          imgLoginbar->GetHeight());
    imgLoginbar->SetVisible(false);
    wbLoginBar->SetAlign(TAlign::alTop);
    wbLoginBar->SetVisible(true);
}
