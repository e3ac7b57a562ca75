/*
 * Tells plain text from CDATA by the content of the string and writes each back in its own form.
 */
#include "Client/ClientUI/core/XMLCData.h"

namespace {

char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

} // namespace

TXMLCData::TXMLCData()
{
    Name = u"#TEXT";
    NodeType = ntText;
}

TXMLCData::TXMLCData(std::u16string_view AText) : TXMLCData()
{
    SetText(AText);
}

void TXMLCData::SetText(std::u16string_view AText)
{
    static constexpr std::u16string_view kOpen = u"<![CDATA[";
    std::u16string upper(AText);
    // Each unit is replaced by one unit, so a position found in upper is also valid in AText.
    for (auto& c : upper) c = UpperAscii(c);
    const size_t at = upper.find(kOpen);
    if (at == std::u16string::npos) {
        Text.assign(AText);
        return;
    }
    std::u16string rest(AText);
    rest.erase(at, kOpen.size());
    // The search covers the text before the marker too. "a<![CDATA[b]]>c" becomes "ab]]>c" and
    // then "abc".
    const size_t close = rest.find(u"]]>");
    if (close != std::u16string::npos) rest.erase(close, 3);
    Text = std::move(rest);
    Name = u"#CDATA";
}

std::u16string TXMLCData::GetXML() const
{
    if (Name == u"#CDATA") return u"<![CDATA[ " + Text + u" ]]>";
    return XMLEscapeAll(Text);
}
