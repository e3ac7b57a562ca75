#include "Client/ClientUI/room/Reply.h"

#include <memory>

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ResModule.h"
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

// The phrases are the user's own settings.
TReply::TReply(int AKind) : TReply(AKind, UserDataFolder() + "Reply.dat") {}

TReply::TReply(int AKind, const std::string& AFileName)
    : section_(SectionOf(AKind)), fileName_(AFileName), phrases_(new TStringList)
{
    Load();
}

TReply::~TReply() { delete phrases_; }

void TReply::Load()
{
    if (!win::FileExists(fileName_)) return;
    TMemIniFile ini(fileName_);
    TStringList values;
    ini.ReadSectionValues(section_, values);
    phrases_->Clear();
    // Values in the order their keys stand, whatever the key names.
    // An empty value (or a stray line) holds no phrase: it would only give
    // an empty menu item that sends nothing.
    for (int i = 0; i < values.Count(); ++i)
        if (std::string v = values.ValueFromIndex(i); !v.empty()) phrases_->Add(v);
}

bool TReply::Save()
{
    if (section_.empty()) return false;
    // The whole file is read and written back at once, so a failed write
    // leaves the old file (and the other section) intact.
    TMemIniFile ini(fileName_);
    ini.EraseSection(section_);
    for (int i = 0; i < phrases_->Count(); ++i)
        ini.WriteString(section_, std::to_string(i + 1), phrases_->Strings(i));
    try {
        ini.UpdateFile();
    } catch (const EIniFileException&) {
        return false;
    }
    return true;
}

std::string TReply::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= phrases_->Count()) return "";
    return phrases_->Strings(AIndex);
}

void TReply::FillList(TListView* AView) const
{
    AView->ClearItems();
    for (int i = 0; i < phrases_->Count(); ++i) AView->AddItem()->SetCaption(phrases_->Strings(i));
}

bool TReply::SaveFromList(TListView* AView)
{
    phrases_->Clear();
    for (int i = 0; i < AView->ItemCount(); ++i) phrases_->Add(AView->Item(i)->GetCaption());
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
    for (int i = 0; i < phrases_->Count(); ++i) {
        TMenuItem* it = add(CutDBCSText(phrases_->Strings(i), kMenuCaptionLimit));
        it->GroupIndex = 0;
        it->RadioItem = true;
        it->Tag = i;
    }
    add("-");
    add(EditCaption);
}
