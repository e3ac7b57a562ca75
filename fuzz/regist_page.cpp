// The registration window given any page as the service's answer: the page
// arrives as a file (its character set told from its bytes, as the window
// loads it), is shown (laid out, painted, its form fields made) and read as
// the window reads it on closing. An input whose first byte is 'B' or 'R'
// builds the page: an account and a password (runs of letters and digits
// taken from the input) in the fields of the visitor page ('B': Label1,
// Label2) or of the service's registration result ('R': Account,
// LogonPassword), among the input's other bytes as text (no markup of their
// own); the window must read exactly that account and password. Any other input is the page itself, which the window reads
// without harm; an account or password field it names neither by id nor by
// name ("Label1"/"Account", "Label2"/"LogonPassword", written plainly or as
// entities) leaves that text empty.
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
#include <string_view>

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

// A page of the input's bytes: "B", then the account's letters and digits up
// to a blank, the password's up to the next, then filler text.
struct Built {
    std::string page, account, password;
};
Built Build(std::string_view in, bool result)
{
    Built b;
    auto word = [&](std::string& out) {
        while (!in.empty() && in[0] != ' ') {
            const char c = in[0];
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
            in.remove_prefix(1);
        }
        if (!in.empty()) in.remove_prefix(1);
    };
    word(b.account);
    word(b.password);
    std::string filler;
    for (char c : in)
        if (c != '<' && c != '>' && c != '&' && c != '\0') filler += c;
    const size_t half = filler.size() / 2;
    if (result) // as the service writes it
        b.page = "<html><body><p>" + filler.substr(0, half) + "</p><span id=\"Account\">" + b.account +
                 "</span><span id=\"LogonPassword\">" + b.password + "</span><div>" + filler.substr(half) +
                 "</div></body></html>";
    else
        b.page = "<html><body><p>" + filler.substr(0, half) + "</p><span id=Label1>" + b.account +
                 "</span><div>" + filler.substr(half) + "</div><b id=\"Label2\">" + b.password + "</b></body></html>";
    return b;
}

bool Names(std::string_view page, std::string_view id)
{
    return page.find(id) != std::string_view::npos;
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The window shown and one plain page read before the first input: the
// first page of a process loads what every later one reuses, so that no
// input's time holds it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char kPage[] = "<html><body><p>x</p></body></html>";
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(kPage), sizeof kPage - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TfrmWbRegist& w = ShownWindow();
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const bool built = !in.empty() && (in[0] == 'B' || in[0] == 'R');
    const Built b = built ? Build(in.substr(1), in[0] == 'R') : Built{std::string(in), "", ""};
    WritePage(b.page);
    w.wbRgst->Navigate(w.PageURL());
    Application->ProcessMessages();
    w.ReadAccountFields();
    if (built) {
        if (w.AccountText != b.account || w.PasswordText != b.password)
            std::abort();
        return 0;
    }
    // Entities may spell a name, and a page in UTF-16 (its NULs tell it) holds
    // other bytes; a page with neither names only what it holds.
    const bool entities = b.page.find_first_of(std::string_view("&\0", 2)) != std::string::npos;
    if (!entities && !Names(b.page, "Label1") && !Names(b.page, "Account") && !w.AccountText.empty())
        std::abort();
    if (!entities && !Names(b.page, "Label2") && !Names(b.page, "LogonPassword") && !w.PasswordText.empty())
        std::abort();
    return 0;
}
