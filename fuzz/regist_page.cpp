// The registration window given any page as the service's answer: the page
// is shown (laid out, painted, its form fields made), then the window closes
// and reads the account and password the page shows. Whatever the page, the
// account is handed over exactly once, and each text is the page's field
// found by id or name, else empty.

#include "Client/ClientUI/shell/WbRegistForm.h"
#include "fuzz/HeadlessRun.h"
#include "platform/html/Dom.h"
#include "platform/html/HtmlView.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string FieldText(html::Document& doc, const char* first, const char* second)
{
    std::string out;
    for (const char* id : {first, second})
        if (const html::Node* n = FindPageElement(doc, id))
            out = doc.InnerText(n);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BeginHeadlessRun();

    int handed = 0;
    std::string account, password;
    auto* regist = new TfrmWbRegist(nullptr);
    regist->OnAccount = [&](const std::string& a, const std::string& p) {
        account = a;
        password = p;
        ++handed;
    };
    regist->wbRgst->LoadFromString(std::string(reinterpret_cast<const char*>(data), size));
    regist->Show();
    Application->ProcessMessages();
    html::Document& doc = regist->wbRgst->Document();
    const std::string wantAccount = FieldText(doc, "Label1", "Account");
    const std::string wantPassword = FieldText(doc, "Label2", "LogonPassword");
    // A late completion of the page after the close hands nothing again.
    regist->RegistPageLoaded(regist, "");
    regist->RegistPageLoaded(regist, "");
    Application->ProcessMessages();
    if (handed != 1 || account != wantAccount || password != wantPassword)
        std::abort();

    EndHeadlessRun();
    return 0;
}
