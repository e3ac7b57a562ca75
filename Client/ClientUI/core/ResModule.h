#pragma once
// The application context: the data module TgResModule (one instance,
// gResModule) with the two skins and the shared image lists, and the globals
// every window reads while the program runs (program folder, resource pack,
// catalogues, chat word filter, seals, per-user settings, network line).
//
// The module is created before any window, so window layouts can name its
// components, and freed after the windows. Its creation runs in a fixed
// order: the exception handler first (so that every later failure is
// logged), then the program folder, the resource pack, the two skins, the
// three catalogues (empty; they fill themselves on first use or from the
// hall's loader), the chat word filter, an empty seal list, the user-level
// strip from the pack and the network line.
//
// Each of those steps is guarded on its own: a missing "Filter.txt", a
// missing or damaged skin file or a broken resource pack is logged and the
// remaining steps still run, so after creation every catalogue and list the
// rest of the client relies on exists.
//
// The globals own what they hold. gColorWordManager and gFilterWords are not
// released with the module: they stay until the process ends.

#include "platform/components/Component.h"
#include "platform/components/Forward.h"
#include "platform/components/Strings.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsPngImageList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Users include what they use of these; this header stays light, because the
// skin model's header and the framework's graphics header cannot meet in one
// source file yet (both define the font-style and alignment types).
class TResDLL;
class TEmotionManager;
class TGiftInfoManager;
class TColorWordManager;
class TSealList;
class TbsSkinData;

// The skin data objects are freed where their type is whole.
struct TbsSkinDataDeleter {
    void operator()(TbsSkinData* ASkinData) const;
};
using TbsSkinDataPtr = std::unique_ptr<TbsSkinData, TbsSkinDataDeleter>;
// A skin data object with every setting at its default, naming AStored as
// its stored skin (an empty one loads nothing).
TbsSkinDataPtr NewSkinData(TbsCompressedStoredSkin& AStored);
// Load failures of the skin model go to the daily log (or back to its
// default, standard error).
void SetSkinLogToDailyLog(bool AOn);

// Starts reading skin files on worker threads (one each): the longest step
// of start-up needs nothing of the module, so it runs while the layout is
// built. LoadSkinFile takes what was read when the file still holds the same
// data, and reads it itself otherwise.
void StartSkinReadAhead(const std::vector<std::string>& AFileNames);

// The skin files under the program folder.
inline constexpr const char* kSkin1FileName = "SkinRes\\Default\\skin1.skn";
inline constexpr const char* kSkin2FileName = "SkinRes\\Default\\skin2.skn";
inline constexpr const char* kFilterFileName = "Filter.txt";

// Picture counts of the module's layout, before anything is appended.
inline constexpr int kLayoutControlImages = 10;
// Pictures of imgLstControl that the tool buttons show.
enum : int { kImgSound = 3, kImgMute = 4, kImgCamera = 5, kImgClose = 6, kImgUp = 8, kImgDown = 9 };
inline constexpr int kLayoutUserLevelImages = 47;
inline constexpr int kLayoutFaceImages = 39;
inline constexpr int kLayoutMicroImages = 5;
inline constexpr int kLayoutShortCutImages = 9;
inline constexpr int kLayoutNavigationImages = 6;
inline constexpr int32_t kFaceListBkColor = 0x00E1FFFF; // a TColor

class TgResModule : public TComponent {
public:
    // Builds the layout and runs DataModuleCreate.
    explicit TgResModule(TComponent* AOwner);
    // Runs DataModuleDestroy.
    ~TgResModule() override;
    const char* ClassName() const override { return "TgResModule"; }

    // Start-up steps 1 to 9 (see the header comment).
    void DataModuleCreate(TObject* Sender);
    // Frees the resource pack, the seal records and list, the emoticon and
    // gift catalogues.
    void DataModuleDestroy(TObject* Sender);
    // The application's handler of unexpected exceptions: the message alone
    // goes to the daily log; nothing is shown.
    static void appEventException(TObject* Sender, const Exception& E);

    // Components, in layout order. The image lists are owned components;
    // the others are owned by the module.
    TImageList* imgLstControl = nullptr;
    TImageList* imgLstUserLevel = nullptr;
    TImageList* FaceList = nullptr;
    TImageList* imgLstMicro = nullptr;
    TImageList* imgShortCut = nullptr;
    TbsPngImageList PngSeal;
    TImageList* imgSeal = nullptr;
    TbsCompressedStoredSkin storedSkin1; // before its skin data: freed after it
    TbsSkinDataPtr skinData1;
    TbsCompressedStoredSkin storedSkin2;
    TbsSkinDataPtr skinData2;
    TbsPngImageStorage pngUserList;
    TImageList* imgLstNavigation = nullptr;

    // Tells the user, once per module, of the skin files that are there but
    // could not be read: the windows then show the controls' default look.
    void TellOfUnreadableSkins();

private:
    void BuildLayout();
    void LoadSkin(const char* AFileName, TbsCompressedStoredSkin& AStored, TbsSkinData& ASkinData);
    bool destroyed_ = false;
    std::vector<std::string> unreadableSkins_; // relative names, as shipped
    bool toldOfSkins_ = false;
};

extern TgResModule* gResModule;
// The data module's first skin, which every skinned window but the room's
// frame draws with; none while there is no data module.
TbsSkinData* ModuleSkin1();

extern std::unique_ptr<TResDLL> gResDLL;
extern std::unique_ptr<TEmotionManager> gEmotionManager;
extern std::unique_ptr<TGiftInfoManager> gGiftInfoManager;
// Gold a horn message costs, as the catalogue the service sells by says (0
// while no catalogue is loaded).
int32_t HornPrice();
extern std::unique_ptr<TColorWordManager> gColorWordManager;
extern std::unique_ptr<TStringList> gFilterWords;
extern std::unique_ptr<TSealList> gSealList;
// The program folder, ending in "/": shipped data, only read. A user's own
// files go to UserDataFolder (APIUtils.h).
extern std::string gAppPath;
extern std::string gConfigFile;
extern std::string gRoomFont;
extern std::string gNotifyFont;
extern std::string gLabaFont;
extern std::string gLoginAccount;
extern int16_t gNetLine;

// The unit's end: clears the six text globals.
void FinalizeResModule();

// Loads one skin file into its stored skin and skin data object when the
// file exists. A file that cannot be read or a skin that does not load is
// logged and leaves the skin data object as it was. True when a skin loaded.
bool LoadSkinFile(const std::string& AFileName, TbsCompressedStoredSkin& AStored, TbsSkinData& ASkinData);
