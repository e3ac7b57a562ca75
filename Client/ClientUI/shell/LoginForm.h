#pragma once
// The login window: shown modally before the program's message loop. It
// lists the accounts remembered on this machine (folders under "Users\"),
// fills in a remembered password, keeps the chosen login line, starts the
// login through the hall and ends with OK (logged in, and not logged in
// elsewhere on this machine) or Cancel (the client must be updated). New
// accounts and visitor accounts come from the service's registration page
// (TfrmWbRegist), whose account and password come back through LoginWith.
//
// Per account, "Users\<account>\Config.dat" in the user's own folder
// (UserDataFolder, never the shared program folder) holds whether the password is
// remembered, the password itself (AES, see AES.h), whether the account is
// a visitor's, and the three chat font strings the room reads through the
// globals; "lastlogin.dat" names the account last logged in.
//
// What the login window guards against:
// - The account text names a folder. A text that is not a plain file name
//   (empty, "." or "..", or holding a path separator or drive colon) would
//   reach outside "Users\", so no settings are read or written for it; the
//   login itself is not refused.
// - A remembered password that does not decode (a damaged Config.dat) is
//   dropped as if none were remembered, instead of failing the window.
// - Enter in the account box does not clear the password: it is the key that
//   moves on to that password (or logs in), not a change of the account.

#include "Client/ClientUI/shell/LoginExchange.h"
#include "Client/ClientUI/core/LoginHall.h"
#include "platform/components/Form.h"

#include <cstdint>
#include <string>

class TImage;
class TLabel;
class TbsSkinComboBox;
class TbsSkinPasswordEdit;
class THtmlView;
class TbsSkinLinkLabel;
class TbsSkinCheckRadioBox;
class TbsSkinButton;
class TbsSkinForm;

// Register types of the registration page.
inline constexpr uint8_t kRegisterNew = 0;
inline constexpr uint8_t kRegisterVisitor = 2;
// LoginMode after a refused login.
inline constexpr int32_t kLoginModeRefused = 3;

// The chat font string a Config.dat starts with, and reads as when blank.
inline constexpr const char* kDefaultFontText = "宋体,9,0,0,0,0";
// The key the remembered password is encrypted with (AES-128).
inline constexpr const char* kPasswordKey = "wqk";

// A password changed after the login replaces the remembered one of the
// account text the user signed in with (ALoginAccount, as typed) and in
// AConfigFile (his number's); nothing is written to an entry that does not
// remember a password.
void RememberChangedPassword(const std::string& ALoginAccount, const std::string& AConfigFile,
                             const std::string& APassword);
// Marks the visitor account signed in with ALoginAccount (as typed) as one
// that holds gold or points: the login window lists it from then on. Other
// accounts are left as they are.
void RememberVisitorHolds(const std::string& ALoginAccount);

class TfrmLogin : public TForm, public ILoginWindow {
public:
    TfrmLogin(TComponent* AOwner, ILoginHall& AHall);
    ~TfrmLogin() override;
    const char* ClassName() const override { return "TfrmLogin"; }

    // Components, in layout order.
    TImage* imgLoginbar = nullptr;
    THtmlView* wbLoginBar = nullptr;
    TLabel* lbServers = nullptr;
    TbsSkinComboBox* cbbServers = nullptr;
    TLabel* lbUserID = nullptr;
    TbsSkinComboBox* cbbUserID = nullptr;
    TLabel* lbPassword = nullptr;
    TbsSkinPasswordEdit* edtPassword = nullptr;
    TbsSkinLinkLabel* lbFindPwd = nullptr;
    TbsSkinCheckRadioBox* ckAutoLogin = nullptr;
    TbsSkinCheckRadioBox* ckNotepwd = nullptr;
    TbsSkinButton* btnVisitorLogin = nullptr;
    TbsSkinButton* btnLogin = nullptr;
    TbsSkinButton* btnRegist = nullptr;
    TbsSkinForm* SKF = nullptr;

    // 0 after a registration, 2 after a visitor registration, 3 after a
    // refused login; only 2 matters (the account is saved as a visitor's).
    int32_t LoginMode = 0;

    // ---- events ----
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void cbbServersChange(TObject* Sender);
    void cbbUserIDChange(TObject* Sender);
    void cbbUserIDKeyPress(TObject* Sender, char& Key);
    void edtPasswordKeyPress(TObject* Sender, char& Key);
    void lbFindPwdClick(TObject* Sender);
    void btnVisitorLoginClick(TObject* Sender);
    void btnLoginClick(TObject* Sender);
    void btnLoginKeyPress(TObject* Sender, char& Key);
    void btnRegistClick(TObject* Sender);
    void SKFActivateCustomObject(const std::string& IDName, bool& ObjectVisible);
    void wbLoginBarNavigateComplete2(TObject* Sender, const std::string& URL);

    // ---- what the hall calls (ILoginWindow) ----
    std::string AccountText() override;
    std::string PasswordText() override;
    // Error box captioned "登录失败"; the password is cleared and the window
    // is ready again.
    void ShowLoginError(const std::string& AText) override;
    // 0: logged in: OK unless the account is logged in on this machine
    // already (then false and the window stays). 1: Cancel.
    bool LoginFinished(int AResult) override;
    bool AskYesNo(const std::string& AText, const std::string& ACaption) override;
    void HideLoginWindow() override;
    // The update download window, made once and owned by this window.
    bool OpenUpdate() override;

    // ---- operations ----
    void SetBusy(bool ABusy);
    void SetInputsEnabled(bool AEnabled);
    // The registration page's answer: logs in when both texts are there.
    void LoginWith(const std::string& AAccount, const std::string& APassword);
    void EnsureUsersFolder();
    void LoadAccounts();
    // The remembered password and the font globals of an account.
    void LoadAccountSettings(const std::string& AAccount);
    void SaveSettings();
    int32_t ReadPromotionID();
    void OpenRegistration(uint8_t ARegisterType);

    // "Users\<account>\Config.dat" under the user's folder, or empty when
    // the account text does not make a plain folder name.
    static std::string ConfigFileOf(const std::string& AAccount);

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    // Builds the components (Client/ClientUI/shell/LoginLayout.cpp).
    void BuildLayout();

    ILoginHall& hall_;
};

extern TfrmLogin* frmLogin;
