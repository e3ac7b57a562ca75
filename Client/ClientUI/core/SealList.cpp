/*
 * Turns the numbered sections of seal.ini into heap records, each listed under its key as decimal
 * text, and adds their bitmaps to an image list in the same pass. PNGs come later, one seal at a
 * time, through a lookup by that key. LoadFromDir therefore has to run before LoadSealPng can find
 * a record.
 */
#include "Client/ClientUI/core/SealList.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ResDLL.h"
#include "platform/components/IniFiles.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Bmp.h"
#include "platform/win/Files.h"
#include "skin/data/bsPngImageList.h"

#include <limits>

// The ID is padded to three digits: 7 gives Seal\007.bmp.
std::string SealBitmapName(int32_t AID) { return "Seal\\" + Format("%.3d.bmp", AID); }
std::string SealPngName(int32_t AID) { return "Seal\\" + Format("%.3d.png", AID); }

TSealList::~TSealList() { Clear(); }

void TSealList::Clear()
{
    // The entries hold raw pointers, so the records are deleted while the entries can still be
    // read.
    for (int i = 0; i < Count(); ++i) delete static_cast<PSealRec>(Objects(i));
    TStringList::Clear();
}

int TSealList::LoadFromDir(std::string_view AAppPath, TImageList* AImages)
{
    // Only a filled list stops a second load; one that ended empty is tried again.
    if (Count() > 0) return Count();
    const std::string app(AAppPath);
    TMemIniFile ini(app + "Seal\\seal.ini");
    int count = ini.ReadInteger("Count", "Count", 0);
    if (count > kMaxSealCount) {
        WriteLog("seal count " + std::to_string(count) + " capped");
        count = kMaxSealCount;
    }
    for (int n = 1; n <= count; ++n) {
        const std::string section = std::to_string(n);
        if (!ini.SectionExists(section)) {
            WriteLog("seal " + section + " skipped: no such section");
            continue;
        }
        const int32_t id = ini.ReadInteger(section, "ID", 101);
        const int32_t type = ini.ReadInteger(section, "Type", 1);
        if (!sdk::IsSealIdentity(id, type)) {
            WriteLog("seal " + section + " skipped: ID " + std::to_string(id) + ", Type " + std::to_string(type));
            continue;
        }
        auto* rec = new TSealRec;
        rec->ID = id;
        rec->SealType = int16_t(type);
        rec->Name.Set(ini.ReadString(section, "Name", ""));
        rec->Price = ini.ReadInteger(section, "Value", 500);
        rec->Minutes = ini.ReadInteger(section, "Time", 50);
        rec->Key = sdk::SealKey(rec->SealType, rec->ID);
        AddObject(std::to_string(rec->Key), rec);

        const std::string bmpFile = app + SealBitmapName(id);
        win::Image picture;
        if (auto bytes = win::ReadFileBytes(bmpFile)) {
            if (auto decoded = win::DecodeBmp(*bytes)) picture = std::move(*decoded);
            else WriteLog("seal picture unusable: " + bmpFile);
        } else {
            WriteLog("seal picture missing: " + bmpFile);
        }
        // Runs even when the picture stayed empty: without the call, later seals' images would sit
        // one index lower against their entries.
        if (AImages) AddOneImage(*AImages, picture);
    }
    return Count();
}

PSealRec TSealList::FindSeal(int32_t AKey) const
{
    const int i = IndexOf(std::to_string(AKey));
    return i < 0 ? nullptr : static_cast<PSealRec>(Objects(i));
}

void TSealList::LoadSealPng(int32_t AKey, std::string_view AAppPath, TbsPngImageList& APngs)
{
    const PSealRec rec = FindSeal(AKey);
    // A PngIndex of 0 or more means the PNG was already added; the failures below leave it
    // untouched, so the next call tries again.
    if (!rec || rec->PngIndex >= 0) return;
    const std::string file = std::string(AAppPath) + SealPngName(rec->ID);
    auto bytes = win::ReadFileBytes(file);
    if (!bytes) return;
    TbsPngImage png;
    if (!png.LoadFromData(*bytes)) {
        WriteLog("seal PNG unusable: " + file);
        return;
    }
    // PngIndex is stored in 16 bits: the last index given out is 32766, and one above 32767 would
    // turn negative and read as not loaded.
    if (APngs.PngImages.Count() >= std::numeric_limits<int16_t>::max()) return;
    TbsPngImageItem& item = APngs.PngImages.Add();
    item.SetPngImage(png);
    rec->PngIndex = int16_t(APngs.PngImages.Count() - 1);
}
