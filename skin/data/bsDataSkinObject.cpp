/*
 * Fills skin descriptors from ini sections and writes them back by expanding each class's key list
 * with a read or a write macro. Apart from the user object, a derived class lets its base go
 * first, handles its own keys and then fills in values the skin left out. One table ties each type
 * word to a class and a factory, and serves both the creation of an object from its word and the
 * way back.
 */
#include "skin/data/bsDataSkinObject.h"

#include <array>
#include <typeinfo>

void TbsDataSkinObject::LoadFromIni(const TCustomIniFile& ini)
{
    // The key macros pick up ini and sec by name, so neither may be renamed here alone.
    const std::string& sec = SectionName;
    BS_DATA_SKIN_OBJECT_KEYS(BS_READ, BS_READ_K)
}

void TbsDataSkinObject::SaveToIni(TCustomIniFile& ini)
{
    const std::string& sec = SectionName;
    // Erasing comes first so that keys of an earlier save don't linger. Subclasses must write
    // their own keys after this call, or they would be erased with the rest.
    ini.EraseSection(sec);
    BS_DATA_SKIN_OBJECT_KEYS(BS_WRITE, BS_WRITE_K)
}

// Replaces the base method without calling it, so the other inherited fields keep the values they
// had.
void TbsDataUserObject::LoadFromIni(const TCustomIniFile& ini)
{
    const std::string& sec = SectionName;
    BS_DATA_USER_OBJECT_KEYS(BS_READ, BS_READ_K)
}

void TbsDataUserObject::SaveToIni(TCustomIniFile& ini)
{
    const std::string& sec = SectionName;
    ini.EraseSection(sec);
    BS_DATA_USER_OBJECT_KEYS(BS_WRITE, BS_WRITE_K)
}

namespace {

// The caption buttons that toggle show "Restore" in their second state.
void CompleteRestoreHint(const std::string& hint, TbsStdCommand command, std::string& restoreHint)
{
    if (!restoreHint.empty())
        return;
    // Text and command must both match, case included: "Maximize" with cmMaximize gives "Restore",
    // while "maximize" or another command leaves the hint empty.
    if ((hint == "Maximize" && command == cmMaximize) || (hint == "Minimize" && command == cmMinimize) ||
        ((hint == "RollUp" || hint == "Roll Up") && command == cmRollUp))
        restoreHint = "Restore";
}

void FillEmpty(win::RECT& active, const win::RECT& normal)
{
    if (IsNullRect(active))
        active = normal;
}

} // namespace

// These need no work after reading; the classes below write LoadFromIni by hand because they
// adjust fields there.
BS_DESCRIPTOR_IMPL(TbsDataSkinButton, TbsDataSkinObject, BS_DATA_SKIN_BUTTON_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinMainMenuItem, TbsDataSkinObject, BS_DATA_SKIN_MAIN_MENU_ITEM_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinCaption, TbsDataSkinObject, BS_DATA_SKIN_CAPTION_KEYS)

BS_DESCRIPTOR_KEYS(TbsDataSkinStdButton, BS_DATA_SKIN_STD_BUTTON_KEYS)
void TbsDataSkinStdButton::LoadFromIni(const TCustomIniFile& ini)
{
    TbsDataSkinButton::LoadFromIni(ini);
    ReadOwnKeys(ini);
    // Needs Hint from the base keys and Command and RestoreHint from its own, so it runs last.
    CompleteRestoreHint(Hint, Command, RestoreHint);
}
void TbsDataSkinStdButton::SaveToIni(TCustomIniFile& ini)
{
    TbsDataSkinButton::SaveToIni(ini);
    WriteOwnKeys(ini);
}

BS_DESCRIPTOR_KEYS(TbsDataSkinAnimate, BS_DATA_SKIN_ANIMATE_KEYS)
void TbsDataSkinAnimate::LoadFromIni(const TCustomIniFile& ini)
{
    TbsDataSkinObject::LoadFromIni(ini);
    // The base has just read the Morphing key, so the reset has to follow it.
    Morphing = false;
    ReadOwnKeys(ini);
    CompleteRestoreHint(Hint, Command, RestoreHint);
}
void TbsDataSkinAnimate::SaveToIni(TCustomIniFile& ini)
{
    TbsDataSkinObject::SaveToIni(ini);
    WriteOwnKeys(ini);
}

BS_DESCRIPTOR_KEYS(TbsDataSkinMenuItem, BS_DATA_SKIN_MENU_ITEM_KEYS)
void TbsDataSkinMenuItem::LoadFromIni(const TCustomIniFile& ini)
{
    TbsDataSkinObject::LoadFromIni(ini);
    ReadOwnKeys(ini);
    FillEmpty(ActiveCheckImageRect, CheckImageRect);
    FillEmpty(ActiveRadioImageRect, RadioImageRect);
    FillEmpty(ActiveArrowImageRect, ArrowImageRect);
}
void TbsDataSkinMenuItem::SaveToIni(TCustomIniFile& ini)
{
    TbsDataSkinObject::SaveToIni(ini);
    WriteOwnKeys(ini);
}

BS_FIXED_IMPL(TbsDataSkinPopupWindow, BS_DATA_SKIN_POPUP_WINDOW_KEYS)
BS_FIXED_IMPL(TbsDataSkinLayerFrame, BS_DATA_SKIN_LAYER_FRAME_KEYS)
BS_FIXED_IMPL(TbsDataSkinHintWindow, BS_DATA_SKIN_HINT_WINDOW_KEYS)
BS_FIXED_IMPL(TbsSkinColors, BS_SKIN_COLORS_KEYS)

void TbsSkinColors::SetDefaults()
{
    *this = TbsSkinColors();
// Takes three arguments like an F entry, so the colour list must not gain a K entry, which has
// four.
#define BS_DEFAULT_COLOR(kind, name, def) name = def;
    BS_SKIN_COLORS_KEYS(BS_DEFAULT_COLOR, BS_DEFAULT_COLOR)
#undef BS_DEFAULT_COLOR
}

namespace {

struct ObjectType {
    std::string_view word;
    const std::type_info& type;
    std::unique_ptr<TbsDataSkinObject> (*create)(std::string);
};

template <class T>
std::unique_ptr<TbsDataSkinObject> Make(std::string name) { return std::make_unique<T>(std::move(name)); }

#define BS_OBJECT_TYPE(word, T) ObjectType{word, typeid(T), &Make<T>}

// In the order the loader tests the words.
const std::array<ObjectType, 8> kObjectTypes{{
    BS_OBJECT_TYPE("menuitem", TbsDataSkinMenuItem),
    BS_OBJECT_TYPE("mainmenubaritem", TbsDataSkinMainMenuBarItem),
    BS_OBJECT_TYPE("stdbutton", TbsDataSkinStdButton),
    BS_OBJECT_TYPE("mainmenubarbutton", TbsDataSkinMainMenuBarButton),
    BS_OBJECT_TYPE("button", TbsDataSkinButton),
    BS_OBJECT_TYPE("caption", TbsDataSkinCaption),
    BS_OBJECT_TYPE("animate", TbsDataSkinAnimate),
    BS_OBJECT_TYPE("userobject", TbsDataUserObject),
}};

} // namespace

std::unique_ptr<TbsDataSkinObject> CreateSkinObject(std::string_view typeWord, std::string sectionName)
{
    for (const ObjectType& t : kObjectTypes)
        if (t.word == typeWord)
            return t.create(std::move(sectionName));
    return nullptr;
}

std::string_view SkinObjectTypeWord(const TbsDataSkinObject& object)
{
    // typeid gives the exact run-time class: a TbsDataSkinStdButton yields "stdbutton", never its
    // base's "button", and a class outside the table yields an empty view.
    for (const ObjectType& t : kObjectTypes)
        if (t.type == typeid(object))
            return t.word;
    return {};
}
