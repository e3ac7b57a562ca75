/*
 * Reads the gift catalogue with its pictures and answers questions about gifts. The work is split
 * in two: ReadCatalogue touches no manager state and can run on any thread, and Adopt moves its
 * result into the lists the lookups use. TGiftLoaderThread joins the halves, reading in Execute
 * and adopting through Synchronize in DoTerminate. records_ owns the gifts, and GiftList points
 * into it. A stop flag, set when the thread object is destroyed, ends the reading early and
 * prevents the hand-over.
 */
#include "Client/ClientUI/core/GiftInfoManager.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/CatalogueText.h"
#include "Client/ClientUI/core/ResDLL.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Bmp.h"
#include "platform/win/Encoding.h"
#include "platform/win/Files.h"

#include <exception>
#include <limits>

namespace {

constexpr int64_t kI16Lo = std::numeric_limits<int16_t>::min();
constexpr int64_t kI16Hi = std::numeric_limits<int16_t>::max();
constexpr int64_t kI32Lo = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Hi = std::numeric_limits<int32_t>::max();

// Gives back a picture on each path, so a bad file costs a gift its image but not its place in the
// catalogue.
win::Image ReadGiftPicture(const std::string& AFile)
{
    if (!win::FileExists(AFile)) {
        WriteLog("gift picture missing: " + AFile);
        return win::Image(kGiftImageSize, kGiftImageSize, 0);
    }
    auto bytes = win::ReadFileBytes(AFile);
    // An unreadable file is turned into a failed result, so it shares the log line and placeholder
    // of a bitmap that does not decode.
    auto picture = bytes ? win::DecodeBmp(*bytes) : win::PictureResult<win::Image>::Fail("unreadable");
    if (!picture) {
        WriteLog("gift picture unusable: " + AFile + " (" + picture.error() + ")");
        return win::Image(kGiftImageSize, kGiftImageSize, 0);
    }
    return std::move(*picture);
}

} // namespace

std::string GiftPictureName(int16_t AGiftID) { return Format("%3d.bmp", int(AGiftID)); }

TGiftInfoManager::TGiftInfoManager() : GiftImages(std::make_unique<TImageList>(nullptr))
{
    GiftImages->SetSize(kGiftImageSize, kGiftImageSize);
}

TGiftInfoManager::~TGiftInfoManager() = default;

TGiftCatalogue TGiftInfoManager::ReadCatalogue(std::string_view ADir, const std::atomic<bool>* AStop)
{
    TGiftCatalogue catalogue;
    const std::string dir(ADir);
    try {
        auto root = LoadCatalogueXML(dir + "gift.xml", true);
        if (!root) {
            WriteLog("gift catalogue missing or damaged: " + dir + "gift.xml");
            return catalogue;
        }
        catalogue.hornPrice = int32_t(CatalogueInt(root->GetAttribute("horn"), 0, kI32Hi, 0));
        const TXMLTagList categories = root->GetChildTags();
        for (int c = 0; c < categories.Count(); ++c) {
            const TXMLTag& category = *categories[c];
            // The bounds passed are those of the 16-bit field the number is cast to.
            const auto categoryID = int16_t(CatalogueInt(category.GetAttribute("id"), kI16Lo, kI16Hi, 0));
            const TXMLTagList gifts = category.GetChildTags();
            for (int g = 0; g < gifts.Count(); ++g) {
                // A stopped load returns the gifts read so far; the loader thread then drops them
                // in DoTerminate.
                if (AStop && AStop->load()) return catalogue;
                // The inner try limits the damage to one gift: the loop goes on with the next,
                // while an error outside it ends the reading.
                try {
                    const TXMLTag& tag = *gifts[g];
                    TGiftCatalogue::Gift gift;
                    gift.key = tag.GetAttribute("id");
                    TGiftInfo& info = gift.info;
                    info.GiftID = int16_t(CatalogueInt(gift.key, kI16Lo, kI16Hi, 0));
                    info.Category = categoryID;
                    info.GiftUnit.Set(tag.GetAttribute("unit"));
                    info.GiftType = int16_t(CatalogueInt(tag.GetAttribute("type"), kI16Lo, kI16Hi, 0));
                    info.GiftName.Set(tag.GetAttribute("name"));
                    info.Value = int32_t(CatalogueInt(tag.GetAttribute("value"), kI32Lo, kI32Hi, 0));
                    info.Simple = tag.GetAttribute("simple") == "1" ? 1 : 0;
                    // The file name comes from the parsed number, not from the key text.
                    gift.picture = ReadGiftPicture(dir + GiftPictureName(info.GiftID));
                    // Added as the last step, so a gift that threw half way leaves no partial
                    // entry behind.
                    catalogue.gifts.push_back(std::move(gift));
                } catch (const std::exception& e) {
                    WriteLog(std::string("gift skipped: ") + e.what());
                }
            }
        }
    } catch (const std::exception& e) {
        WriteLog(std::string("gift catalogue: ") + e.what());
    }
    return catalogue;
}

void TGiftInfoManager::Adopt(TGiftCatalogue ACatalogue)
{
    if (loaded_) return;
    loaded_ = true;
    HornPrice = ACatalogue.hornPrice;
    for (TGiftCatalogue::Gift& gift : ACatalogue.gifts) {
        // Each record has its own allocation, so the pointers in GiftList survive the growth of
        // the vector.
        records_.push_back(std::make_unique<TGiftInfo>(gift.info));
        GiftList.AddObject(gift.key, records_.back().get());
        // Record, list entry and picture are added in the same turn, which keeps their positions
        // equal.
        AddOneImage(*GiftImages, gift.picture);
    }
}

void TGiftInfoManager::LoadFromDir(std::string_view ADir) { Adopt(ReadCatalogue(ADir)); }

// Compares text, not numbers: id 7 is looked up as "7", so a gift whose key was written "007" is
// not found.
PGiftInfo TGiftInfoManager::FindGift(int16_t AGiftID) const
{
    const int i = GiftList.IndexOf(std::to_string(AGiftID));
    return i < 0 ? nullptr : static_cast<PGiftInfo>(GiftList.Objects(i));
}

bool TGiftInfoManager::IsTopGift(int16_t AGiftID) const
{
    const PGiftInfo gift = FindGift(AGiftID);
    if (!gift) return false;
    // Only a strictly higher value beats the gift, so several gifts sharing the highest value all
    // count as top. An unknown gift is never top.
    for (const auto& r : records_)
        if (r->Value > gift->Value) return false;
    return true;
}

bool TGiftInfoManager::IsTopGiftByID(int32_t AGiftID) const
{
    // Checked before the cast, which would otherwise wrap: 65543 would turn into 7 and answer for
    // the wrong gift.
    if (AGiftID < kI16Lo || AGiftID > kI16Hi) return false;
    return IsTopGift(int16_t(AGiftID));
}

int16_t TGiftInfoManager::GetDefaultGiftID() const
{
    // Zero means no default was chosen; the first gift in file order marked simple then stands in,
    // and 0 comes back when there is none.
    if (DefaultGiftID != 0) return DefaultGiftID;
    for (const auto& r : records_)
        if (r->Simple == 1) return r->GiftID;
    return 0;
}

std::string TGiftInfoManager::GetGiftUnit(int16_t AGiftID) const
{
    const PGiftInfo gift = FindGift(AGiftID);
    if (gift) {
        std::string unit = gift->GiftUnit.Get();
        // The trimmed copy serves only the test; the unit is returned with its blanks as stored.
        if (!Trim(unit).empty()) return unit;
    }
    return "个";
}

TGiftLoaderThread::TGiftLoaderThread(TGiftInfoManager& AManager, std::string ADir)
    : TThread(false), manager_(AManager), dir_(std::move(ADir))
{
}

TGiftLoaderThread::~TGiftLoaderThread()
{
    // The flag goes up before the wait, so the reading ends at the next gift and DoTerminate skips
    // its hand-over.
    stop_ = true;
    Terminate();
    if (!Finished() && !Suspended()) {
        try {
            // The thread uses this object's folder, flag and catalogue, so it must end before they
            // are destroyed. An exception from the wait is swallowed, as it must not leave a
            // destructor.
            WaitFor();
        } catch (const std::exception&) {
        }
    }
}

// Fills a member that the UI side does not touch until DoTerminate hands it over.
void TGiftLoaderThread::Execute() { catalogue_ = TGiftInfoManager::ReadCatalogue(dir_, &stop_); }

void TGiftLoaderThread::DoTerminate()
{
    // A load cut short hands over nothing: the catalogue is filled once, whole,
    // and only on the UI thread.
    if (!stop_) Synchronize([this] { manager_.Adopt(std::move(catalogue_)); });
    // Called after the hand-over, so whatever the base class does at the end of a full load finds
    // the catalogue adopted.
    TThread::DoTerminate();
}
