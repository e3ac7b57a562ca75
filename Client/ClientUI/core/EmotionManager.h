#pragma once
// The emoticon catalogue: "faceconfig.xml" in the emoticon folder (CP936),
// groups ("FaceTab") and emoticons ("FC"), read once on first use.

#include "libs/sdk/ShortString.h"
#include "platform/components/Strings.h"

#include <memory>
#include <string_view>
#include <vector>

struct TEmotionTabRec {
    sdk::ShortString<2> Group{};
    sdk::ShortString<10> TabName{};
};
using PEmotionTabRec = TEmotionTabRec*;

struct TEmotionRec {
    sdk::ShortString<10> FileName{};
    sdk::ShortString<2> Group{};
    sdk::ShortString<20> Hint{};
};
using PEmotionRec = TEmotionRec*;

class TEmotionManager {
public:
    // Reads ADir + "faceconfig.xml" unless loaded already; Loaded is set in
    // every case. A missing or damaged file leaves the catalogue empty and
    // writes a log line.
    void LoadFromDir(std::string_view ADir);

    TStringList TabList;     // Group -> PEmotionTabRec
    TStringList EmotionList; // FileName -> PEmotionRec
    bool Loaded = false;

private:
    std::vector<std::unique_ptr<TEmotionTabRec>> tabs_;
    std::vector<std::unique_ptr<TEmotionRec>> emotions_;
};
