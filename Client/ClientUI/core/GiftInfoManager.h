#pragma once
// The gift catalogue: "gift.xml" in the gift folder and one 30 x 30 bitmap per
// gift ("%3d.bmp"); its root's "horn" attribute is the horn price. The file is read once, on the gift-loader thread, into a
// private catalogue; the UI thread then adopts it (fills GiftList and
// GiftImages). Readers before that see an empty catalogue, and nothing is
// ever shared between the two threads while the loader runs.

#include "libs/sdk/ShortString.h"
#include "platform/components/Strings.h"
#include "platform/components/Thread.h"
#include "platform/win/Image.h"
#include "platform/components/ImageList.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TGiftInfo {
    int16_t GiftID = 0;
    int16_t Category = 0;
    sdk::ShortString<2> GiftUnit{};
    int16_t GiftType = 0; // 5: the cheque
    sdk::ShortString<20> GiftName{};
    int32_t Value = 0;
    uint8_t Simple = 0;
};
using PGiftInfo = TGiftInfo*;

inline constexpr int kGiftImageSize = 30;
inline constexpr int16_t kChequeGiftType = 5;

// What the loader reads: the gifts in file order with their keys (the "id"
// text as written) and one picture per gift (a blank placeholder where the
// file is missing or does not decode, so picture indexes equal gift indexes).
struct TGiftCatalogue {
    struct Gift {
        std::string key;
        TGiftInfo info;
        win::Image picture;
    };
    std::vector<Gift> gifts;
    int32_t hornPrice = 0; // the root's "horn" attribute
};

// "%3d.bmp": id 7 gives "  7.bmp", 1000 gives "1000.bmp".
std::string GiftPictureName(int16_t AGiftID);

class TGiftInfoManager {
public:
    TGiftInfoManager();
    ~TGiftInfoManager();
    TGiftInfoManager(const TGiftInfoManager&) = delete;
    TGiftInfoManager& operator=(const TGiftInfoManager&) = delete;

    // Reads ADir + "gift.xml" and its pictures. Never throws: a missing or
    // damaged file gives an empty catalogue and a log line; a damaged gift is
    // skipped. AStop (may be null) is polled between gifts.
    static TGiftCatalogue ReadCatalogue(std::string_view ADir, const std::atomic<bool>* AStop = nullptr);
    // Takes over a catalogue read by ReadCatalogue (UI thread). Only the
    // first call fills the catalogue; it is never changed afterwards.
    void Adopt(TGiftCatalogue ACatalogue);
    // ReadCatalogue and Adopt in one go, on the calling thread.
    void LoadFromDir(std::string_view ADir);
    bool Loaded() const { return loaded_; }

    bool IsTopGift(int16_t AGiftID) const;
    // The engine's query; an id outside the 16-bit range is no gift.
    bool IsTopGiftByID(int32_t AGiftID) const;
    int16_t GetDefaultGiftID() const;
    void SetDefaultGiftID(int16_t AValue) { DefaultGiftID = AValue; }
    int32_t GetDefaultGiftCount() const { return DefaultGiftCount; }
    void SetDefaultGiftCount(int32_t AValue) { DefaultGiftCount = AValue; }
    // The gift's measure word; "个" for an unknown gift or a blank unit.
    std::string GetGiftUnit(int16_t AGiftID) const;
    // The record for the decimal text of the id; nullptr when there is none.
    PGiftInfo FindGift(int16_t AGiftID) const;

    // "id" text as written -> PGiftInfo, file order.
    TStringList GiftList;
    // 30 x 30 pictures, one per gift in GiftList order; the manager's own.
    std::unique_ptr<TImageList> GiftImages;
    int16_t DefaultGiftID = 0;
    int32_t DefaultGiftCount = 1;
    // Gold a horn message costs: the service charges what the catalogue
    // says, so the horn dialog names the same number.
    int32_t HornPrice = 0;

private:
    std::vector<std::unique_ptr<TGiftInfo>> records_;
    bool loaded_ = false;
};

// The gift-loader thread the hall starts: reads the catalogue of ADir on its
// own thread and hands it to the manager on the UI thread when done (the UI
// thread adopts it while it runs its messages or waits for the thread). Deleting
// it (or WaitFor) stops a load that is still running.
class TGiftLoaderThread : public TThread {
public:
    TGiftLoaderThread(TGiftInfoManager& AManager, std::string ADir);
    ~TGiftLoaderThread() override;

protected:
    void Execute() override;
    void DoTerminate() override;

private:
    TGiftInfoManager& manager_;
    std::string dir_;
    TGiftCatalogue catalogue_;
    std::atomic<bool> stop_{false};
};
