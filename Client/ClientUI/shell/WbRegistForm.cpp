#include "Client/ClientUI/shell/WbRegistForm.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "platform/components/SysUtils.h"
#include "platform/html/HtmlView.h"

html::Node* FindPageElement(html::Document& ADocument, std::string_view AName)
{
    if (html::Node* n = ADocument.GetElementById(AName)) return n;
    return ADocument.GetElementByName(AName);
}

TfrmWbRegist::TfrmWbRegist(TComponent* AOwner) : TForm(AOwner)
{
    TLayoutScope scope(this);
    BuildLayout();
}

std::string TfrmWbRegist::PageURL() const
{
    return WebURL + Format("SoftReg.jsp?RegisterType=%d&PromotionID=%d", RegisterType, PromotionID);
}

void TfrmWbRegist::FormShow(TObject*) { wbRgst->Navigate(PageURL()); }

void TfrmWbRegist::VisitorLogin()
{
    visitor_ = true;
    wbRgst->OnNavigateComplete2 = [this](TObject* s, const std::string& u) { RegistPageLoaded(s, u); };
    wbRgst->Navigate(PageURL());
}

void TfrmWbRegist::RegistPageLoaded(TObject*, const std::string&)
{
    // Once: a late completion must not hand the account over twice.
    if (closing_) return;
    wbRgst->Stop();
    Close();
}

void TfrmWbRegist::FormClose(TObject*, TCloseAction& Action)
{
    closing_ = true;
    ReadAccountFields();
    if (OnAccount) OnAccount(AccountText, PasswordText);
    if (visitor_ && (AccountText.empty() || PasswordText.empty()) && OnRefused) {
        html::Document& doc = wbRgst->Document();
        const std::string said = doc.Body() ? Trim(doc.InnerText(doc.Body())) : std::string();
        // A reason, not a page: a long one is cut to what a box can show.
        OnRefused(said.empty() ? std::string(kVisitorRefused) : CutDBCSText(said, kMaxRefusalBytes));
    }
    Action = TCloseAction::caFree;
}

void TfrmWbRegist::ReadAccountFields()
{
    html::Document& doc = wbRgst->Document();
    // The visitor page and the registration result name their fields
    // differently; the later name wins when a page has both.
    auto read = [&doc](std::string& AText, const char* AFirst, const char* ASecond, bool AAsIs) {
        AText.clear();
        for (const char* id : {AFirst, ASecond})
            if (const html::Node* n = FindPageElement(doc, id)) AText = AAsIs ? doc.TextContent(n) : doc.InnerText(n);
    };
    read(AccountText, "Label1", "Account", false);
    // The password as the service keeps it: the text a reader sees folds and
    // trims its blanks.
    read(PasswordText, "Label2", "LogonPassword", true);
}
