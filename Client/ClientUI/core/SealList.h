#pragma once
// The seal catalogue: "Seal\seal.ini" under the program folder, one section
// per seal, with a 65 x 32 bitmap per seal ("%.3d.bmp") for the seal list's
// images (the data module's imgSeal) and a 45 x 22 PNG ("%.3d.png") loaded when a seal is first shown.

#include "platform/components/Strings.h"
#include "platform/components/Forward.h"
#include "libs/sdk/ShopRules.h"
#include "libs/sdk/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>

class TbsPngImageList;

struct TSealRec {
    int32_t Key = 0;       // SealType * 1000 + ID
    int16_t PngIndex = -1; // index in the PNG list once loaded
    int32_t ID = 101;
    int16_t SealType = 1;
    sdk::ShortString<20> Name{};
    int32_t Price = 500;
    int32_t Minutes = 50;
};
using PSealRec = TSealRec*;

using sdk::kMaxSealCount;
using sdk::kMaxSealID;
using sdk::kMaxSealType;
using sdk::kMinSealType;

// "Seal\" + "%.3d.bmp" / "%.3d.png" of an ID: 7 gives "Seal\007.bmp".
std::string SealBitmapName(int32_t AID);
std::string SealPngName(int32_t AID);

// The seal list: the decimal Key -> PSealRec, in file order; owns its records.
class TSealList : public TStringList {
public:
    ~TSealList() override;
    void Clear() override;

    // Nothing when the list holds a seal already. Reads AAppPath +
    // "Seal\seal.ini": sections "1".."Count" (Count capped at kMaxSealCount);
    // a missing section or one whose ID is outside 0..999 or Type outside
    // 1..5 is skipped and logged. Each seal's bitmap is appended to AImages
    // (a blank one when the file is missing, so image index = seal index).
    // Returns the number of seals.
    int LoadFromDir(std::string_view AAppPath, TImageList* AImages);

    PSealRec FindSeal(int32_t AKey) const;
    // The seal's PNG on first use: appended to APngs and PngIndex set; a seal
    // already shown, unknown, or without its PNG file changes nothing.
    void LoadSealPng(int32_t AKey, std::string_view AAppPath, TbsPngImageList& APngs);
};
