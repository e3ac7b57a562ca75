/*
 * Implements the element node: building, deep copying, searching and writing back as text.
 * Children are owned, while Parent only points back, so AddChild and Assign set it on the elements
 * they put in. Text and element children share one list and are told apart by dynamic_cast.
 * Lookups see direct children only, and the pointers they return are good only as long as those
 * children live.
 */
#include "Client/ClientUI/core/XMLTag.h"

#include "platform/win/Encoding.h"

std::u16string XMLTrim(std::u16string_view AText)
{
    // Works on UTF-16 units, so the full-width space U+3000 is above the limit and stays. An
    // all-blank text lets b reach e and gives an empty string.
    size_t b = 0, e = AText.size();
    while (b < e && AText[b] <= u' ') ++b;
    while (e > b && AText[e - 1] <= u' ') --e;
    return std::u16string(AText.substr(b, e - b));
}

TXMLTag::TXMLTag(std::u16string_view AName)
{
    Name.assign(AName);
    NodeType = ntElement;
}

// The base is built by its default constructor because its copy constructor is deleted; Assign
// then fills in the name.
TXMLTag::TXMLTag(const TXMLTag& ASource) : TXMLNode()
{
    NodeType = ntElement;
    Assign(ASource);
}

TXMLTag::TXMLTag(std::u16string_view AName, std::u16string_view AText) : TXMLTag(AName)
{
    AddText(AText);
}

void TXMLTag::Assign(const TXMLTag& ASource)
{
    if (&ASource == this) return;
    Name = ASource.Name;
    Attributes = ASource.Attributes;
    Text = ASource.Text;
    // The copies are collected aside and swapped in last, so ASource may lie inside this element's
    // own subtree: it is destroyed only once it has been read.
    TXMLNodeList copies;
    copies.reserve(ASource.Children.size());
    for (const auto& child : ASource.Children) {
        if (auto* tag = dynamic_cast<const TXMLTag*>(child.get())) {
            // The copy constructor calls Assign again, so the copy recurses through the whole
            // subtree.
            auto copy = std::make_unique<TXMLTag>(*tag);
            copy->Parent = this;
            copies.push_back(std::move(copy));
        } else if (auto* text = dynamic_cast<const TXMLCData*>(child.get())) {
            // Name and Text are copied as fields; the constructor that takes a text would look for
            // CDATA markers in it again.
            auto copy = std::make_unique<TXMLCData>();
            copy->Name = text->Name;
            copy->Text = text->Text;
            copies.push_back(std::move(copy));
        }
    }
    Children = std::move(copies);
}

TXMLTagList TXMLTag::GetChildTags() const
{
    TXMLTagList list;
    for (const auto& child : Children)
        if (auto* tag = dynamic_cast<TXMLTag*>(child.get())) list.Add(tag);
    return list;
}

TXMLTagList TXMLTag::GetChildTagsByName(std::u16string_view AName) const
{
    // Only the name asked for is trimmed; the children's names are compared as stored.
    const std::u16string name = XMLTrim(AName);
    TXMLTagList list;
    for (const auto& child : Children)
        if (auto* tag = dynamic_cast<TXMLTag*>(child.get()); tag && tag->Name == name) list.Add(tag);
    return list;
}

TXMLTag* TXMLTag::FindChildTag(std::u16string_view AName) const
{
    const std::u16string name = XMLTrim(AName);
    for (const auto& child : Children)
        if (auto* tag = dynamic_cast<TXMLTag*>(child.get()); tag && tag->Name == name) return tag;
    return nullptr;
}

std::u16string TXMLTag::GetChildText(std::u16string_view AName) const
{
    const TXMLTag* tag = FindChildTag(AName);
    return tag ? tag->GetFirstText() : std::u16string();
}

std::u16string TXMLTag::GetFirstText() const
{
    // CDATA nodes count as text too, and child elements before the text are passed over: "<a><b/>
    // x </a>" gives "x". The search ends at the first text child even if that one is blank.
    for (const auto& child : Children)
        if (auto* text = dynamic_cast<const TXMLCData*>(child.get())) return XMLTrim(text->Text);
    return {};
}

std::string TXMLTag::GetAttribute(std::string_view AName) const
{
    auto it = Attributes.find(AName);
    return it == Attributes.end() ? std::string() : it->second;
}

void TXMLTag::SetAttribute(std::string_view AName, std::string_view AValue)
{
    // The map compares without building a std::string for the key. An existing value is replaced,
    // so a name occurs once.
    auto it = Attributes.find(AName);
    if (it != Attributes.end())
        it->second.assign(AValue);
    else
        Attributes.emplace(std::string(AName), std::string(AValue));
}

TXMLTag* TXMLTag::AddChild(std::u16string_view AName)
{
    auto child = std::make_unique<TXMLTag>(AName);
    child->Parent = this;
    // The raw pointer is taken before the move and stays valid when Children grows, since only the
    // unique pointers are relocated.
    TXMLTag* result = child.get();
    Children.push_back(std::move(child));
    return result;
}

TXMLCData* TXMLTag::AddText(std::u16string_view AText)
{
    auto child = std::make_unique<TXMLCData>(AText);
    TXMLCData* result = child.get();
    Children.push_back(std::move(child));
    return result;
}

std::u16string TXMLTag::GetXML() const
{
    std::u16string out = u"<" + Name;
    for (const auto& [name, value] : Attributes) {
        out += u' ';
        // Attributes are stored in the ANSI code page, so they are widened before joining the
        // UTF-16 output; the value is escaped after that step.
        out += win::AnsiToWide(name);
        out += u"=\"";
        out += XMLEscapeAll(win::AnsiToWide(value));
        out += u'"';
    }
    if (Children.empty() && Text.empty()) return out + u"/>";
    out += u'>';
    for (const auto& child : Children) out += child->GetXML();
    out += Text;
    out += u"</" + Name + u">";
    return out;
}
