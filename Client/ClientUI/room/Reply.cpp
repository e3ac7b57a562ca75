#include "Client/ClientUI/room/Reply.h"

#include <memory>

#include "Client/ClientUI/app/APIUtils.h"
#include "Client/ClientUI/app/ResModule.h"
#include "platform/components/IniFiles.h"
#include "platform/components/ListView.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/components/Strings.h"
#include "platform/win/Files.h"

namespace {

std::string SectionOf(int AKind)
{
    switch (AKind) {
    case 0: return "ShortCut";
    case 1: return "Auto";
    default: return "";
    }
}

// A menu caption never shows more than this many bytes of a phrase.
constexpr int kMenuCaptionLimit = 24;

} // namespace

TReply::TReply(int AKind) : TReply(AKind, gAppPath + "Reply.dat") {}

TReply::TReply(int AKind, const std::string& AFileName)
    : FSection(SectionOf(AKind)), FFileName(AFileName), FPhrases(new TStringList)
{
    Load();
}

TReply::~TReply() { delete FPhrases; }

void TReply::Load()
{
    if (!win::FileExists(FFileName)) return;
    TMemIniFile ini(FFileName);
    TStringList values;
    ini.ReadSectionValues(FSection, values);
    FPhrases->Clear();
    // Values in the order their keys stand, whatever the key names.
    // An empty value (or a stray line) holds no phrase: it would only give
    // an empty menu item that sends nothing.
    for (int i = 0; i < values.Count(); ++i)
        if (std::string v = values.ValueFromIndex(i); !v.empty()) FPhrases->Add(v);
}

bool TReply::Save()
{
    if (FSection.empty()) return false;
    // The whole file is read and written back at once, so a failed write
    // leaves the old file (and the other section) intact.
    TMemIniFile ini(FFileName);
    ini.EraseSection(FSection);
    for (int i = 0; i < FPhrases->Count(); ++i)
        ini.WriteString(FSection, std::to_string(i + 1), FPhrases->Strings(i));
    try {
        ini.UpdateFile();
    } catch (const EIniFileException&) {
        return false;
    }
    return true;
}

std::string TReply::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FPhrases->Count()) return "";
    return FPhrases->Strings(AIndex);
}

void TReply::FillList(TListView* AView) const
{
    AView->ClearItems();
    for (int i = 0; i < FPhrases->Count(); ++i) AView->AddItem()->SetCaption(FPhrases->Strings(i));
}

bool TReply::SaveFromList(TListView* AView)
{
    FPhrases->Clear();
    for (int i = 0; i < AView->ItemCount(); ++i) FPhrases->Add(AView->Item(i)->GetCaption());
    return Save();
}

void TReply::FillMenu(TPopupMenu* AMenu) const
{
    TMenuItem* root = AMenu->Items();
    root->Clear();
    auto add = [&](const std::string& caption) {
        auto* it = new TMenuItem(AMenu);
        it->Caption = caption;
        root->Add(it);
        return it;
    };
    for (int i = 0; i < FPhrases->Count(); ++i) {
        TMenuItem* it = add(CutDBCSText(FPhrases->Strings(i), kMenuCaptionLimit));
        it->GroupIndex = 0;
        it->RadioItem = true;
        it->Tag = i;
    }
    add("-");
    add(EditCaption);
}
