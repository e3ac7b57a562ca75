#pragma once
// Others' markup as every view that shows it must hold it: hostile pieces,
// the text each must still show, and what of a shown tree could still act.
// Literals are GBK bytes.

#include "platform/html/Dom.h"
#include "platform/win/Encoding.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testx {

struct HostileMarkup {
    std::string markup;
    std::string shows; // text that must still show
};

inline const std::vector<HostileMarkup>& HostileMarkupCases()
{
    static const std::vector<HostileMarkup> cases = {
        {"<form action=\"http://evil.invalid/\">密码<input type=password name=p><button>登录</button></form>",
         "密码"},
        {"<input type=submit value=\"Go\"><select><option>a</option></select><textarea>t</textarea>ok", "ok"},
        {"<script>alert(1)</script><img src=x onerror=\"alert(1)\">img", "img"},
        {"<a href=\"javascript:alert(1)\">js</a><a href=\" JaVa&#9;Script:alert(1)\">js2</a>", "js2"},
        {"<a href=\"vbscript:msgbox\" onmouseover=\"x()\">vb</a><b ONCLICK=\"x()\">bold</b>", "bold"},
        {"<iframe src=\"http://evil.invalid/\"></iframe><object data=x></object><embed src=x>objs", "objs"},
        {"<form method=post><p>inner text</p></form>", "inner text"},
    };
    return cases;
}

// Every element and attribute under n that could still act (a form control,
// a script, an embedded object, an event attribute, a script address), as
// "tag" or "tag@attr=value"; empty when the tree is inert.
inline std::vector<std::string> LiveMarkup(const html::Node* n)
{
    std::vector<std::string> out;
    static const char* const kLiveTags[] = {"form",   "input",  "button", "select", "textarea",
                                            "script", "iframe", "object", "embed"};
    for (const auto& c : n->children) {
        if (!c->IsElement()) continue;
        if (std::find(std::begin(kLiveTags), std::end(kLiveTags), c->tag) != std::end(kLiveTags)) out.push_back(c->tag);
        for (const auto& [k, v] : c->attrs) {
            std::string value = v;
            std::erase_if(value, [](char ch) { return static_cast<unsigned char>(ch) <= 0x20; });
            value = win::AsciiLowerCase(value);
            if (k.rfind("on", 0) == 0 || value.rfind("javascript:", 0) == 0 || value.rfind("vbscript:", 0) == 0)
                out.push_back(c->tag + "@" + k + "=" + v);
        }
        const std::vector<std::string> below = LiveMarkup(c.get());
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

} // namespace testx
