/*
 * Implements reading and writing of the control descriptors and links each type word to its class.
 * The key lists of the header are expanded here into the code that loads and saves the fields, so
 * most classes need a single macro line; the up-down control has hand-written methods because it
 * discards part of what it reads. A control is made in two steps: CreateSkinControl finds the word
 * in kControlTypes and constructs the object with its section name, then the caller runs
 * LoadFromIni to fill it. SkinControlTypeWord goes the other way through the same table.
 */
#include "skin/data/bsDataSkinControl.h"

#include <array>
#include <typeinfo>

// Reads the root's keys only. The expanded key lines work with the local names ini and sec, so
// these must keep their names.
void TbsDataSkinControl::LoadFromIni(const TCustomIniFile& ini)
{
    const std::string& sec = SectionName;
    BS_DATA_SKIN_CONTROL_KEYS(BS_READ, BS_READ_K)
}

void TbsDataSkinControl::SaveToIni(TCustomIniFile& ini)
{
    const std::string& sec = SectionName;
    // Removes keys left over from earlier content. It has to stay in the root's method, ahead of
    // all writing: a derived class saves its base first, and erasing any later would delete keys
    // already written.
    ini.EraseSection(sec);
    BS_DATA_SKIN_CONTROL_KEYS(BS_WRITE, BS_WRITE_K)
}

// Each line must name the same base and key list as the class's declaration in the header. The
// up-down control is missing from this block on purpose; only its own-key functions are generated,
// below it.
BS_DESCRIPTOR_IMPL(TbsDataSkinCustomControl, TbsDataSkinControl, BS_DATA_SKIN_CUSTOM_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinPanelControl, TbsDataSkinCustomControl, BS_DATA_SKIN_PANEL_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinExPanelControl, TbsDataSkinCustomControl, BS_DATA_SKIN_EX_PANEL_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinButtonControl, TbsDataSkinCustomControl, BS_DATA_SKIN_BUTTON_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinMenuButtonControl, TbsDataSkinButtonControl, BS_DATA_SKIN_MENU_BUTTON_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinCheckRadioControl, TbsDataSkinCustomControl, BS_DATA_SKIN_CHECK_RADIO_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinGaugeControl, TbsDataSkinCustomControl, BS_DATA_SKIN_GAUGE_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinSplitterControl, TbsDataSkinCustomControl, BS_DATA_SKIN_SPLITTER_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinTrackBarControl, TbsDataSkinCustomControl, BS_DATA_SKIN_TRACK_BAR_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinLabelControl, TbsDataSkinCustomControl, BS_DATA_SKIN_LABEL_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinStdLabelControl, TbsDataSkinControl, BS_DATA_SKIN_STD_LABEL_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinGridControl, TbsDataSkinControl, BS_DATA_SKIN_GRID_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinTabControl, TbsDataSkinControl, BS_DATA_SKIN_TAB_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinMainMenuBar, TbsDataSkinControl, BS_DATA_SKIN_MAIN_MENU_BAR_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinControlBar, TbsDataSkinCustomControl, BS_DATA_SKIN_CONTROL_BAR_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinAppMenu, TbsDataSkinCustomControl, BS_DATA_SKIN_APP_MENU_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinEditControl, TbsDataSkinCustomControl, BS_DATA_SKIN_EDIT_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinMemoControl, TbsDataSkinEditControl, BS_DATA_SKIN_MEMO_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinListBox, TbsDataSkinCustomControl, BS_DATA_SKIN_LIST_BOX_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinCheckListBox, TbsDataSkinListBox, BS_DATA_SKIN_CHECK_LIST_BOX_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinComboBox, TbsDataSkinCustomControl, BS_DATA_SKIN_COMBO_BOX_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinScrollBarControl, TbsDataSkinCustomControl, BS_DATA_SKIN_SCROLL_BAR_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinSpinEditControl, TbsDataSkinCustomControl, BS_DATA_SKIN_SPIN_EDIT_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinScrollBoxControl, TbsDataSkinCustomControl, BS_DATA_SKIN_SCROLL_BOX_CONTROL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinTreeView, TbsDataSkinControl, BS_DATA_SKIN_TREE_VIEW_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinBevel, TbsDataSkinControl, BS_DATA_SKIN_BEVEL_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinSlider, TbsDataSkinControl, BS_DATA_SKIN_SLIDER_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinListView, TbsDataSkinControl, BS_DATA_SKIN_LIST_VIEW_KEYS)
BS_DESCRIPTOR_IMPL(TbsDataSkinRichEdit, TbsDataSkinControl, BS_DATA_SKIN_RICH_EDIT_KEYS)

BS_DESCRIPTOR_KEYS(TbsDataSkinUpDownControl, BS_DATA_SKIN_UP_DOWN_CONTROL_KEYS)

namespace {
// Empties the four corner points and the client rectangle. The stretch flags, StretchType and the
// root's SkinRect stay as they were read.
void DropFrame(TbsDataSkinUpDownControl& c)
{
    c.LeftTopPoint = c.RightTopPoint = c.LeftBottomPoint = c.RightBottomPoint = {};
    c.ClientRect = {};
}
} // namespace

void TbsDataSkinUpDownControl::LoadFromIni(const TCustomIniFile& ini)
{
    TbsDataSkinCustomControl::LoadFromIni(ini);
    ReadOwnKeys(ini);
    // Must follow the base's read, which fills these very fields from the ini; dropping them
    // earlier would have no effect.
    DropFrame(*this);
}

// Changes the object as well as the ini. The frame is dropped again because the fields are public
// and may have been set since loading. The base comes before the own keys, since its save erases
// the section.
void TbsDataSkinUpDownControl::SaveToIni(TCustomIniFile& ini)
{
    DropFrame(*this);
    TbsDataSkinCustomControl::SaveToIni(ini);
    WriteOwnKeys(ini);
}

namespace {

// One row of the type table: the word in the ini, the class it stands for, and the function that
// makes it. Both lookups below use the same rows, so a word and its class cannot differ between
// them.
struct ControlType {
    std::string_view word;
    // A reference is enough, as type_info objects last as long as the program.
    const std::type_info& type;
    std::unique_ptr<TbsDataSkinControl> (*create)(std::string);
};

// Gives the constructors of all classes one common signature, so that the table can hold them as
// plain function pointers. The result is handed over as a pointer to the root class.
template <class T>
std::unique_ptr<TbsDataSkinControl> Make(std::string name) { return std::make_unique<T>(std::move(name)); }

// Names the class once for both the type and the creator, so a row cannot test for one class and
// build another.
#define BS_CONTROL_TYPE(word, T) ControlType{word, typeid(T), &Make<T>}

// In the order the loader tests the words.
const std::array<ControlType, 29> kControlTypes{{
    BS_CONTROL_TYPE("panel", TbsDataSkinPanelControl),
    BS_CONTROL_TYPE("expanel", TbsDataSkinExPanelControl),
    BS_CONTROL_TYPE("menubutton", TbsDataSkinMenuButtonControl),
    BS_CONTROL_TYPE("button", TbsDataSkinButtonControl),
    BS_CONTROL_TYPE("checkradio", TbsDataSkinCheckRadioControl),
    BS_CONTROL_TYPE("gauge", TbsDataSkinGaugeControl),
    BS_CONTROL_TYPE("splitter", TbsDataSkinSplitterControl),
    BS_CONTROL_TYPE("trackbar", TbsDataSkinTrackBarControl),
    BS_CONTROL_TYPE("label", TbsDataSkinLabelControl),
    BS_CONTROL_TYPE("stdlabel", TbsDataSkinStdLabelControl),
    BS_CONTROL_TYPE("updown", TbsDataSkinUpDownControl),
    BS_CONTROL_TYPE("grid", TbsDataSkinGridControl),
    BS_CONTROL_TYPE("tab", TbsDataSkinTabControl),
    BS_CONTROL_TYPE("mainmenubar", TbsDataSkinMainMenuBar),
    BS_CONTROL_TYPE("controlbar", TbsDataSkinControlBar),
    BS_CONTROL_TYPE("appmenu", TbsDataSkinAppMenu),
    BS_CONTROL_TYPE("memo", TbsDataSkinMemoControl),
    BS_CONTROL_TYPE("edit", TbsDataSkinEditControl),
    BS_CONTROL_TYPE("checklistbox", TbsDataSkinCheckListBox),
    BS_CONTROL_TYPE("listbox", TbsDataSkinListBox),
    BS_CONTROL_TYPE("combobox", TbsDataSkinComboBox),
    BS_CONTROL_TYPE("scrollbar", TbsDataSkinScrollBarControl),
    BS_CONTROL_TYPE("spinedit", TbsDataSkinSpinEditControl),
    BS_CONTROL_TYPE("scrollbox", TbsDataSkinScrollBoxControl),
    BS_CONTROL_TYPE("treeview", TbsDataSkinTreeView),
    BS_CONTROL_TYPE("bevel", TbsDataSkinBevel),
    BS_CONTROL_TYPE("slider", TbsDataSkinSlider),
    BS_CONTROL_TYPE("listview", TbsDataSkinListView),
    BS_CONTROL_TYPE("richedit", TbsDataSkinRichEdit),
}};

} // namespace

// Compares whole words, so "button" does not match "menubutton", and as the words are all
// different the row order does not affect the result. The new object has had nothing read from the
// ini yet.
std::unique_ptr<TbsDataSkinControl> CreateSkinControl(std::string_view typeWord, std::string sectionName)
{
    for (const ControlType& t : kControlTypes)
        if (t.word == typeWord)
            return t.create(std::move(sectionName));
    // An unknown word is not an error here, so the caller must test the pointer before loading
    // through it.
    return nullptr;
}

// typeid looks at the object's actual class and not at its bases: a menu button gives
// "menubutton", although it is derived from the class of "button". A class without a row gives an
// empty view. Returned words point to string literals and stay valid.
std::string_view SkinControlTypeWord(const TbsDataSkinControl& control)
{
    for (const ControlType& t : kControlTypes)
        if (t.type == typeid(control))
            return t.word;
    return {};
}
