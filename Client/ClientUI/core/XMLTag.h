#pragma once
// An element of the tree: attributes, children in document order, and the
// lookups the catalogues read their files with. A root element owns its
// whole subtree; lookups hand out non-owning lists.

#include "Client/ClientUI/core/XMLCData.h"
#include "Client/ClientUI/core/XMLNode.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TXMLTag;

using TXMLNodeList = std::vector<std::unique_ptr<TXMLNode>>;

// A non-owning list of elements. An index outside 0..Count()-1 gives nullptr.
class TXMLTagList {
public:
    int Count() const { return static_cast<int>(Items.size()); }
    TXMLTag* operator[](int AIndex) const
    {
        return (AIndex >= 0 && AIndex < Count()) ? Items[static_cast<size_t>(AIndex)] : nullptr;
    }
    void Add(TXMLTag* ATag) { Items.push_back(ATag); }

    std::vector<TXMLTag*> Items;
};

class TXMLTag : public TXMLNode {
public:
    explicit TXMLTag(std::u16string_view AName);
    TXMLTag(const TXMLTag& ASource); // a deep copy without a parent
    TXMLTag(std::u16string_view AName, std::u16string_view AText);
    TXMLTag& operator=(const TXMLTag&) = delete;

    // Deep copy of name, attributes, children and Text; Parent is kept.
    void Assign(const TXMLTag& ASource);

    TXMLTagList GetChildTags() const;
    // Children whose name equals the trimmed AName (exact letter case).
    TXMLTagList GetChildTagsByName(std::u16string_view AName) const;
    TXMLTag* FindChildTag(std::u16string_view AName) const;
    // GetFirstText of the first child of that name; empty when there is none.
    std::u16string GetChildText(std::u16string_view AName) const;
    // The first text child's text without leading and trailing blanks and
    // control characters; empty without a text child.
    std::u16string GetFirstText() const;

    std::string GetAttribute(std::string_view AName) const;
    void SetAttribute(std::string_view AName, std::string_view AValue);

    TXMLTag* AddChild(std::u16string_view AName);
    TXMLCData* AddText(std::u16string_view AText);

    std::u16string GetXML() const override;

    // Sorted by name, looked up by exact name; CP936 text.
    std::map<std::string, std::string, std::less<>> Attributes;
    TXMLNodeList Children;
    std::u16string Text; // written after the children by GetXML; parsing leaves it empty
    TXMLTag* Parent = nullptr;
};

// Blanks and control characters (anything up to U+0020) off both ends.
std::u16string XMLTrim(std::u16string_view AText);
