#pragma once
// The user-interface texts of the skin library as NAME=text lines, with the
// character set they are drawn in. A skin data component may refer to one;
// skinned windows and controls then take their captions from it by name.

#include "platform/components/Object.h"
#include "platform/components/Strings.h"

#include <cstdint>
#include <string>
#include <string_view>

class TbsResourceStrData : public TObject {
public:
    TbsResourceStrData();

    // The lines; the list object stays the same, SetResStrings copies.
    const TStringList& GetResStrings() const { return resStrings_; }
    TStringList& ResStrings() { return resStrings_; }
    void SetResStrings(const TStrings& lines);

    // Font character-set code; 1 is the platform's default character set.
    uint8_t CharSet = 1;

    // The text after the first "=" of the first line whose name (the text
    // before its first "=", untrimmed) equals name without letter case; ""
    // when no line has it.
    std::string LookupString(std::string_view name) const;

    // Fills the 131 default lines.
    void SetDefaults();

private:
    TStringList resStrings_;
};
