#pragma once
// Base of the small XML element tree that the catalogues read their files
// with. Names and texts are wide text (UTF-16); attribute values are CP936,
// as the catalogues store them. The tree is only ever read by the program;
// GetXML exists to show a tree as text.

#include <cstdint>
#include <string>
#include <string_view>

class TXMLNode {
public:
    static constexpr uint8_t ntElement = 1;
    static constexpr uint8_t ntText = 3;

    TXMLNode() = default;
    virtual ~TXMLNode() = default;
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    // The node as XML text; empty for the base.
    virtual std::u16string GetXML() const { return {}; }

    std::u16string Name;
    uint8_t NodeType = 0;
};

// Replaces "&", "<" and ">" by their entities, and "'" and the double quote
// when asked.
std::u16string XMLEscape(std::u16string_view AText, bool AApos, bool AQuot);
inline std::u16string XMLEscapeAll(std::u16string_view AText) { return XMLEscape(AText, true, true); }
