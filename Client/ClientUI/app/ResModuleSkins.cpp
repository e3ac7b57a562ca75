// The data module's skin steps, apart from the rest of the module: the skin
// model's header cannot share a source file with the framework's graphics.

#include "Client/ClientUI/app/APIUtils.h"
#include "Client/ClientUI/app/ResModule.h"
#include "platform/win/Files.h"
#include "skin/data/bsSkinData.h"

void TbsSkinDataDeleter::operator()(TbsSkinData* ASkinData) const { delete ASkinData; }

TbsSkinDataPtr NewSkinData(TbsCompressedStoredSkin& AStored)
{
    TbsSkinDataPtr skin(new TbsSkinData());
    skin->SetCompressedStoredSkin(&AStored);
    return skin;
}

void SetSkinLogToDailyLog(bool AOn)
{
    if (AOn) TbsSkinData::LogHandler = [](const std::string& AText) { WriteLog(AText); };
    else TbsSkinData::LogHandler = nullptr;
}

bool LoadSkinFile(const std::string& AFileName, TbsCompressedStoredSkin& AStored, TbsSkinData& ASkinData)
{
    if (!win::FileExists(AFileName)) return false;
    try {
        AStored.LoadFromCompressedFile(AFileName);
    } catch (const std::exception& e) {
        WriteLog("skin " + AFileName + " unreadable: " + e.what());
        return false;
    }
    if (AStored.IsEmpty()) {
        WriteLog("skin " + AFileName + " holds no skin");
        return false;
    }
    // Naming the stored skin again loads it at once.
    ASkinData.SetCompressedStoredSkin(&AStored);
    if (ASkinData.Empty || !ASkinData.LastError.empty()) {
        WriteLog("skin " + AFileName + " not loaded: " + ASkinData.LastError);
        return false;
    }
    return true;
}
