#pragma once
// The registration window: the service's registration page in a browser.
// Shown modally for a new account; for a visitor account it loads the page
// without ever showing and closes once the page is there. Either way, on
// closing it reads the account and password the page shows and hands them
// to OnAccount, then frees itself.

#include "platform/components/Form.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace html {
class Document;
struct Node;
} // namespace html
class THtmlView;
class TbsSkinForm;

// An element of a page as the browser's element collection finds it: by its
// id, else by its name; nullptr when there is none.
html::Node* FindPageElement(html::Document& ADocument, std::string_view AName);

using TRegistAccountEvent = std::function<void(const std::string& AAccount, const std::string& APassword)>;
// What a visitor is told when the page said nothing at all.
inline constexpr const char* kVisitorRefused = "游客帐号创建失败，请稍后再试。";
inline constexpr int kMaxRefusalBytes = 300;

using TRegistRefusedEvent = std::function<void(const std::string& AReason)>;

class TfrmWbRegist : public TForm {
public:
    explicit TfrmWbRegist(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmWbRegist"; }

    THtmlView* wbRgst = nullptr;
    TbsSkinForm* SKF = nullptr;

    // Set by the login window before the page is asked for.
    std::string WebURL; // the service's address, ending with "/"
    uint8_t RegisterType = 0; // 0 registration, 2 visitor
    int32_t PromotionID = 0;
    TRegistAccountEvent OnAccount;
    // A visitor page without an account, after OnAccount: what the page
    // said instead (the service's refusal, or why the page could not load).
    TRegistRefusedEvent OnRefused;
    // What the page showed (ReadAccountFields).
    std::string AccountText;
    std::string PasswordText;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // "SoftReg.jsp?RegisterType=<n>&PromotionID=<n>" under WebURL.
    std::string PageURL() const;
    // Loads the page with the window hidden; the window closes when it is in.
    void VisitorLogin();
    void RegistPageLoaded(TObject* Sender, const std::string& URL);
    void ReadAccountFields();

private:
    // Builds the components (Client/ClientUI/shell/WbRegistLayout.cpp).
    void BuildLayout();
    bool closing_ = false;
    bool visitor_ = false;
};
