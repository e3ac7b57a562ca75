/*
 * Reads the coloured words from an XML catalogue into fixed-size records and lists them in a popup
 * menu. LoadFromDir converts the text, points the picture paths at the catalogue's folder, cuts
 * the html to the record's buffer and files the record in WordList, from which FillPopupMenu later
 * builds its items. words_ owns the records, while WordList holds bare pointers to them, so the
 * two must live and change together.
 */
#include "Client/ClientUI/core/ColorWordManager.h"

#include "skin/menus/bsSkinMenus.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/CatalogueText.h"
#include "platform/win/Encoding.h"

#include <cstring>
#include <exception>

std::string TColorWordRec::GetHtml() const
{
    // The search is bounded by the array, so a buffer without a zero gives its full length instead
    // of reading past the end.
    const void* end = std::memchr(Html.data(), 0, Html.size());
    return std::string(Html.data(), end ? size_t(static_cast<const char*>(end) - Html.data()) : Html.size());
}

std::string CutColorWordHtml(std::string_view AHtml, size_t AMax)
{
    if (AHtml.size() <= AMax) return std::string(AHtml);
    const size_t cut = sdk::AnsiCutLength(AHtml, AMax);
    std::string_view kept = AHtml.substr(0, cut);
    // The tag left open is the one begun first after the last '>': "<a <b"
    // is one tag to its '>', not two.
    const size_t close = kept.rfind('>');
    // With AMax 5, "ab<img>" is first cut to "ab<im"; there is no '>', so the search starts at 0,
    // finds '<' at 2 and leaves "ab". In "<b>x<i" the search starts after the '>' at 2, finds '<'
    // at 4 and leaves "<b>x".
    const size_t open = kept.find('<', close == std::string_view::npos ? 0 : close + 1);
    if (open != std::string_view::npos)
        kept = kept.substr(0, open);
    return std::string(kept);
}

void TColorWordManager::LoadFromDir(std::string_view ADir)
{
    if (Loaded) return;
    // Set before the reading, so a failed load is not tried again on the next call.
    Loaded = true;
    const std::string file = std::string(ADir) + "word.xml";
    try {
        auto root = LoadCatalogueXML(file, false);
        if (!root) {
            WriteLog("coloured-word catalogue missing or damaged: " + file);
            return;
        }
        const TXMLTagList items = root->GetChildTagsByName(u"item");
        for (int i = 0; i < items.Count(); ++i) {
            const TXMLTag& item = *items[i];
            auto rec = std::make_unique<TColorWordRec>();
            rec->Index.Set(win::WideToAnsi(item.GetChildText(u"index")));
            rec->Name.Set(win::WideToAnsi(item.GetChildText(u"Name")));
            const std::string html =
                ReplaceTextIgnoreCase(win::WideToAnsi(item.GetChildText(u"html")), "images/", ADir);
            // The cut follows the path replacement, because a long folder name can push the html
            // over the limit.
            const std::string kept = CutColorWordHtml(html, kColorWordHtmlSize - 1);
            if (kept.size() < html.size()) WriteLog("coloured word " + rec->Index.Get() + ": html cut");
            // At most 2999 bytes are copied into a zero-filled array of 3000, so the terminating
            // zero is already there.
            std::memcpy(rec->Html.data(), kept.data(), kept.size());
            // The sender names a coloured word by its position, the receiver
            // looks it up by its index: they must agree.
            if (rec->Index.Get() != std::to_string(i + 1))
                WriteLog("coloured word at position " + std::to_string(i + 1) + " has index " + rec->Index.Get());
            WordList.AddObject(rec->Index.Get(), rec.get());
            // Moving the pointer leaves the record where it is, so the address stored in WordList
            // stays good.
            words_.push_back(std::move(rec));
        }
    } catch (const std::exception& e) {
        WriteLog(std::string("coloured-word catalogue: ") + e.what());
    }
}

void TColorWordManager::FillPopupMenu(TbsSkinPopupMenu* AMenu)
{
    if (!AMenu) return;
    TMenuItem* items = AMenu->Items();
    items->Clear();
    for (int i = 0; i < WordList.Count(); ++i) {
        const auto* rec = static_cast<PColorWordRec>(WordList.Objects(i));
        auto* item = new TMenuItem(AMenu);
        item->Caption = rec->Name.Get();
        item->GroupIndex = 0;
        item->RadioItem = true;
        items->Add(item);
    }
}
