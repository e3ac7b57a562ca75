/*
 * Escapes text in a single pass over the source, so the "&" of an entity just written is not
 * escaped again: "a<b" gives "a&lt;b", and "&lt;" gives "&amp;lt;".
 */
#include "Client/ClientUI/core/XMLNode.h"

std::u16string XMLEscape(std::u16string_view AText, bool AApos, bool AQuot)
{
    std::u16string out;
    out.reserve(AText.size());
    for (char16_t c : AText) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\'':
            if (AApos) out += u"&apos;"; else out += c;
            break;
        case u'"':
            if (AQuot) out += u"&quot;"; else out += c;
            break;
        default: out += c;
        }
    }
    return out;
}
