/*
 * Reads the emoticon catalogue in two passes over the same XML root, first the tabs and then the
 * emoticons, converting the text to the ANSI code page on the way. The public lists hold bare
 * pointers for lookup, and the private vectors own the records behind them.
 */
#include "Client/ClientUI/core/EmotionManager.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/CatalogueText.h"
#include "platform/win/Encoding.h"

#include <exception>

namespace {

std::string Child(const TXMLTag& tag, std::u16string_view name)
{
    return win::WideToAnsi(tag.GetChildText(name));
}

} // namespace

void TEmotionManager::LoadFromDir(std::string_view ADir)
{
    if (Loaded) return;
    // Set ahead of the reading, so a missing file is logged once and not on each call.
    Loaded = true;
    const std::string file = std::string(ADir) + "faceconfig.xml";
    try {
        auto root = LoadCatalogueXML(file, false);
        if (!root) {
            WriteLog("emoticon catalogue missing or damaged: " + file);
            return;
        }
        const TXMLTagList tabs = root->GetChildTagsByName(u"FaceTab");
        for (int i = 0; i < tabs.Count(); ++i) {
            auto rec = std::make_unique<TEmotionTabRec>();
            rec->Group.Set(Child(*tabs[i], u"nType"));
            rec->TabName.Set(Child(*tabs[i], u"TabName"));
            // The key is read back from the record, so it equals the text the record really
            // stores.
            TabList.AddObject(rec->Group.Get(), rec.get());
            tabs_.push_back(std::move(rec));
        }
        const TXMLTagList faces = root->GetChildTagsByName(u"FC");
        for (int i = 0; i < faces.Count(); ++i) {
            auto rec = std::make_unique<TEmotionRec>();
            rec->FileName.Set(Child(*faces[i], u"FP"));
            // Taken from the same tag name as a tab's Group, which ties an emoticon to its tab.
            rec->Group.Set(Child(*faces[i], u"nType"));
            rec->Hint.Set(Child(*faces[i], u"FN"));
            EmotionList.AddObject(rec->FileName.Get(), rec.get());
            emotions_.push_back(std::move(rec));
        }
    } catch (const std::exception& e) {
        WriteLog(std::string("emoticon catalogue: ") + e.what());
    }
}
