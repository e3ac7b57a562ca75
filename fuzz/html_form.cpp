// Forms of a page as the view submits them: the input's first byte picks the
// page's encoding (bit 0: UTF-8, else CP936) and whether the form's first
// submit control was used (bit 1), the rest is the page. For every form, the
// query is its named controls in document order (a submit control only when
// it was the one used), each "name=value" in
// application/x-www-form-urlencoded form: only letters, digits, "*-._", '+'
// and %XX in them, and decoded they give back the control's name and value
// in the page's encoding.
#include "platform/html/Dom.h"
#include "platform/html/HtmlForm.h"
#include "platform/win/Encoding.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void Elements(html::Node* n, const std::function<void(html::Node*)>& f)
{
    if (!n->IsElement())
        return;
    f(n);
    for (auto& c : n->children)
        Elements(c.get(), f);
}

int Hex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1; // the encoder writes upper case only
}

std::string Decode(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            out += char(c);
        } else if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
            out += char(Hex(s[i + 1]) << 4 | Hex(s[i + 2]));
            i += 2;
        } else {
            std::abort();
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> Pairs(const std::string& query)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (query.empty())
        return out;
    for (std::string_view q(query);;) {
        const size_t amp = q.find('&');
        const std::string_view pair = q.substr(0, amp);
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos || pair.find('=', eq + 1) != std::string_view::npos)
            std::abort();
        out.emplace_back(Decode(pair.substr(0, eq)), Decode(pair.substr(eq + 1)));
        if (amp == std::string_view::npos)
            break;
        q.remove_prefix(amp + 1);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool utf8 = data[0] & 1, submitted = data[0] & 2;
    html::Document doc;
    doc.Load(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const auto pageBytes = [&](const std::string& text) { return utf8 ? text : win::Utf8ToAnsi(text); };
    Elements(doc.Root(), [&](html::Node* form) {
        if (form->tag != "form")
            return;
        html::Node* submitter = submitted ? html::DefaultSubmitter(form) : nullptr;
        std::vector<std::pair<std::string, std::string>> want;
        Elements(form, [&](html::Node* x) {
            const html::ControlKind k = html::KindOf(x);
            const std::string* name = x->Attr("name");
            if (k == html::ControlKind::None || (k == html::ControlKind::Submit && x != submitter) || !name ||
                name->empty())
                return;
            const std::string* value = x->Attr("value");
            want.emplace_back(pageBytes(*name), pageBytes(value ? *value : std::string()));
        });
        if (Pairs(html::FormQuery(form, submitter, utf8)) != want)
            std::abort();
    });
    return 0;
}
