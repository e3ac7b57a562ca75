// The registration window given any page as the service's answer: the page
// arrives as a file holding the input (its character set told from its
// bytes, as the window loads it), is shown (laid out, painted, its form
// fields made) and read as the window reads it on closing: each text is the
// page's field found by id or name, else empty.
// One shown window serves every input: a window made, shown and freed per
// input cost a hundred times its page (frame, back buffers, presentation).
// What a window does on closing does not depend on its page (nothing in a
// page makes it load again), so the visitor's whole round (a hidden window
// that loads the page, closes once it is in, hands the account over exactly
// once even when a second completion comes after the close, and frees
// itself) runs once per process.

#include "Client/ClientUI/shell/WbRegistForm.h"
#include "fuzz/HeadlessRun.h"
#include "fuzz/RunFolder.h"
#include "platform/html/Dom.h"
#include "platform/html/HtmlView.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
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

// Whether the window read its page's fields.
bool ReadRight(TfrmWbRegist& w, const std::string& account, const std::string& password)
{
    html::Document& doc = w.wbRgst->Document();
    return account == FieldText(doc, "Label1", "Account") && password == FieldText(doc, "Label2", "LogonPassword");
}

// The page the windows ask for.
const std::string& PagePath()
{
    static const std::string path = FuzzRunFolder() + "SoftReg.jsp?RegisterType=2&PromotionID=0";
    return path;
}

void WritePage(const std::string& page)
{
    std::ofstream(PagePath(), std::ios::binary | std::ios::trunc) << page;
}

TfrmWbRegist* NewWindow()
{
    auto* w = new TfrmWbRegist(nullptr);
    w->WebURL = FuzzRunFolder();
    w->RegisterType = 2;
    return w;
}

// A visitor's window, start to end.
void VisitorRound()
{
    WritePage("<span id=Label1>guest1</span><p id=Label2>pw</p>");
    TfrmWbRegist* v = NewWindow();
    int handed = 0;
    bool right = false;
    v->OnAccount = [&](const std::string& a, const std::string& p) {
        right = ReadRight(*v, a, p) && a == "guest1" && p == "pw";
        ++handed;
    };
    // A late completion once the window closed (it is freed only after).
    v->wbRgst->OnDocumentComplete = [v](TObject* s, const std::string& url) { v->RegistPageLoaded(s, url); };
    const int forms = Screen->FormCount();
    v->VisitorLogin();
    Application->ProcessMessages();
    if (handed != 1 || !right || Screen->FormCount() != forms - 1)
        std::abort();
}

TfrmWbRegist& ShownWindow()
{
    static TfrmWbRegist* const shown = [] {
        BeginHeadlessRun();
        VisitorRound();
        TfrmWbRegist* w = NewWindow();
        w->Show();
        Application->ProcessMessages();
        return w;
    }();
    return *shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TfrmWbRegist& w = ShownWindow();
    WritePage(std::string(reinterpret_cast<const char*>(data), size));
    w.wbRgst->Navigate(w.PageURL());
    Application->ProcessMessages();
    w.ReadAccountFields();
    if (!ReadRight(w, w.AccountText, w.PasswordText))
        std::abort();
    return 0;
}
