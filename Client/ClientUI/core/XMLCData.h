#pragma once
// A text node of the element tree: "#TEXT", or "#CDATA" when its text came
// with CDATA markers.

#include "Client/ClientUI/core/XMLNode.h"

class TXMLCData : public TXMLNode {
public:
    TXMLCData();
    explicit TXMLCData(std::u16string_view AText);

    // Stores the text. When it holds "<![CDATA[" (in any letter case) that
    // marker is removed at its first occurrence, then the first "]]>" of what
    // remains, and the node becomes "#CDATA".
    void SetText(std::u16string_view AText);

    std::u16string GetXML() const override;

    std::u16string Text;
};
