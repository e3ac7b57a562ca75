#include "Client/ClientUI/core/ResModule.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ColorWordManager.h"
#include "Client/ClientUI/core/EmotionManager.h"
#include "Client/ClientUI/core/FilterWords.h"
#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/core/LayoutPictures.h"
#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/SealList.h"
#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Dialogs.h"
#include "platform/components/ImageList.h"
#include "platform/win/Bmp.h"
#include "platform/win/Files.h"
#include "platform/win/StartUp.h"

#include <algorithm>
#include <functional>

TgResModule* gResModule = nullptr;

TbsSkinData* ModuleSkin1() { return gResModule ? gResModule->skinData1.get() : nullptr; }

std::unique_ptr<TResDLL> gResDLL;
std::unique_ptr<TEmotionManager> gEmotionManager;
std::unique_ptr<TGiftInfoManager> gGiftInfoManager;
std::unique_ptr<TColorWordManager> gColorWordManager;
std::unique_ptr<TStringList> gFilterWords;
std::unique_ptr<TSealList> gSealList;

int32_t HornPrice() { return gGiftInfoManager ? gGiftInfoManager->HornPrice : 0; }

std::string gAppPath;
std::string gConfigFile;
std::string gRoomFont;
std::string gNotifyFont;
std::string gLabaFont;
std::string gLoginAccount;
int16_t gNetLine = 0;

void FinalizeResModule()
{
    gAppPath.clear();
    gConfigFile.clear();
    gRoomFont.clear();
    gNotifyFont.clear();
    gLabaFont.clear();
    gLoginAccount.clear();
}

namespace {

// The lists key out magenta, as a TColor.
TColor KeyColour()
{
    constexpr uint32_t kKey = layoutpic::kKey;
    return TColor(((kKey >> 16) & 0xFF) | (kKey & 0xFF00) | ((kKey & 0xFF) << 16));
}

void AddDrawn(TImageList* AList, int ACount, win::Image (*APicture)(int))
{
    for (int i = 0; i < ACount; ++i) {
        TBitmap bmp;
        bmp.Assign(APicture(i));
        AList->AddMasked(&bmp, KeyColour());
    }
}

// The list's pictures from a strip the build drew beside the program, all or
// nothing: false when the file is missing or is no strip of ACount pictures.
bool AddStrip(TImageList* AList, const std::string& APath, int ACount)
{
    const auto bytes = win::ReadFileBytes(APath);
    if (!bytes) return false;
    const auto strip = win::DecodeBmp(*bytes);
    if (!strip || strip->width != AList->GetWidth() * ACount || strip->height != AList->GetHeight()) return false;
    TBitmap bmp;
    bmp.Assign(*strip);
    AList->AddMasked(&bmp, KeyColour());
    return true;
}

TImageList* NewImageList(TComponent* AOwner, const char* AName, int W, int H)
{
    auto* list = new TImageList(AOwner);
    list->SetName(AName);
    list->SetSize(W, H);
    return list;
}

// A list of drawn pictures: read from the build's strip, drawn only when it
// is missing (drawing them costs a sixth of start-up).
TImageList* NewDrawnList(TComponent* AOwner, const char* AName)
{
    const layoutpic::Strip& s = layoutpic::StripOf(AName);
    TImageList* list = NewImageList(AOwner, AName, s.width, s.height);
    if (!AddStrip(list, win::ExeFolder() + layoutpic::StripFileName(s), s.count)) AddDrawn(list, s.count, s.picture);
    return list;
}

// One creation step: a failure is handed to the application's exception
// handler (the daily log) and the next step runs.
void Step(TObject* ASender, const std::function<void()>& AStep)
{
    try {
        AStep();
    } catch (...) {
        Application->HandleException(ASender);
    }
}

} // namespace

TgResModule::TgResModule(TComponent* AOwner) : TComponent(AOwner)
{
    SetName("gResModule");
    StartSkinReadAhead({win::ExeFolder() + kSkin1FileName, win::ExeFolder() + kSkin2FileName});
    BuildLayout();
    gResModule = this;
    DataModuleCreate(this);
}

TgResModule::~TgResModule()
{
    // The owned image lists must still be there while the context goes.
    DataModuleDestroy(this);
    if (gResModule == this) gResModule = nullptr;
    DestroyOwned();
}

void TgResModule::BuildLayout()
{
    imgLstControl = NewDrawnList(this, "imgLstControl");
    imgLstUserLevel = NewDrawnList(this, "imgLstUserLevel");
    FaceList = NewDrawnList(this, "FaceList");
    FaceList->BkColor = TColor(kFaceListBkColor);
    imgLstMicro = NewDrawnList(this, "imgLstMicro");
    imgShortCut = NewDrawnList(this, "imgShortCut");
    PngSeal.SetPngWidth(45);
    PngSeal.SetPngHeight(22);
    imgSeal = NewImageList(this, "imgSeal", 65, 32);
    // Both skin objects keep their defaults and name their stored skin; the
    // layout's stored skins are empty, so naming them loads nothing.
    skinData1 = NewSkinData(storedSkin1);
    skinData2 = NewSkinData(storedSkin2);
    imgLstNavigation = NewDrawnList(this, "imgLstNavigation");

    // The manager badge of the user list.
    pngUserList.PngImages.Add().PngImage().AssignImage(layoutpic::ManagerBadge());
}

void TgResModule::DataModuleCreate(TObject* Sender)
{
    // 1. Every later failure goes to the daily log; the skin library's load
    // failures too.
    Application->OnException = &TgResModule::appEventException;
    SetSkinLogToDailyLog(true);
    // 2. The program folder.
    gAppPath = win::ExeFolder();
    // 3. The resource pack; a missing one reads as empty.
    Step(Sender, [] { gResDLL = std::make_unique<TResDLL>(gAppPath + kResPackFileName); });
    // 4. The skins, each only when its file is there. Workers have been
    // reading them since the module was made; the display opens meanwhile.
    win::OpenDisplayAhead();
    Step(Sender, [this] { LoadSkin(kSkin1FileName, storedSkin1, *skinData1); });
    Step(Sender, [this] { LoadSkin(kSkin2FileName, storedSkin2, *skinData2); });
    // 5. The catalogues, empty.
    Step(Sender, [] {
        gEmotionManager = std::make_unique<TEmotionManager>();
        gGiftInfoManager = std::make_unique<TGiftInfoManager>();
        gColorWordManager = std::make_unique<TColorWordManager>();
    });
    // 6. The chat word filter; a missing file gives an empty list.
    Step(Sender, [] {
        gFilterWords = std::make_unique<TStringList>();
        LoadFilterWords(*gFilterWords, gAppPath + kFilterFileName);
    });
    // 7. The seals are read by the first room.
    Step(Sender, [] { gSealList = std::make_unique<TSealList>(); });
    // 8. The user-level icons of the pack after the layout's.
    Step(Sender, [this] {
        if (gResDLL) gResDLL->LoadImageList(*imgLstUserLevel, "UserOrder", "BMP");
    });
    // 9.
    gNetLine = 0;
}

void TgResModule::LoadSkin(const char* AFileName, TbsCompressedStoredSkin& AStored, TbsSkinData& ASkinData)
{
    const std::string path = gAppPath + AFileName;
    if (!LoadSkinFile(path, AStored, ASkinData) && win::FileExists(path))
        unreadableSkins_.push_back(AFileName);
}

void TgResModule::TellOfUnreadableSkins()
{
    if (toldOfSkins_ || unreadableSkins_.empty()) return;
    toldOfSkins_ = true;
    std::string names;
    for (const std::string& n : unreadableSkins_) names += (names.empty() ? "" : "、") + n;
    MessageBox("皮肤文件 " + names + " 已损坏，无法读取，窗口将以默认样式显示。", "提示", MB_ICONWARNING);
}

void TgResModule::DataModuleDestroy(TObject*)
{
    if (destroyed_) return;
    destroyed_ = true;
    gResDLL.reset();
    if (gSealList) {
        // The records go first, the first entry each time, then the list.
        while (gSealList->Count() > 0) {
            delete static_cast<PSealRec>(gSealList->Objects(0));
            gSealList->Delete(0);
        }
        gSealList.reset();
    }
    gEmotionManager.reset();
    gGiftInfoManager.reset();
    // The skin objects go with the module: nothing may log through it then.
    SetSkinLogToDailyLog(false);
}

void TgResModule::appEventException(TObject*, const Exception& E) { WriteLog(E.Message); }
