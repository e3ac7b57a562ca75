// The skins the program ships, as the build put them into the program folder.

#include "platform/components/IniFiles.h"
#include "platform/components/Strings.h"
#include "platform/win/Bmp.h"
#include "platform/win/Encoding.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinIniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The program folder; the tests run in <build>/tests, beside <build>/bin.
std::string SkinFile(const char* name)
{
    // An unset and an empty variable both fall back to ../bin, which depends on the working
    // directory.
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    return std::string(bin && *bin ? bin : "../bin") + "/SkinRes/Default/" + name;
}

// Loads a skin in two steps, the compressed container first and then the data read from it. A
// constructor can't use the ASSERT macros, because they return from the function, so a failed load
// is merely recorded and the test goes on.
struct LoadedSkin {
    TbsCompressedStoredSkin stored;
    TbsSkinData data;
    explicit LoadedSkin(const char* name)
    {
        stored.LoadFromCompressedFile(SkinFile(name));
        EXPECT_TRUE(data.LoadStoredSkin(stored)) << data.LastError;
    }
};

// Right and bottom are exclusive, so {0, 0, 64, 64} lies inside a picture of 64 by 64. A null
// picture is tested first and gives false, so callers can pass the result of a lookup straight in.
bool Inside(const win::RECT& r, const TbsSkinPicture* p)
{
    return p && !IsNullRect(r) && r.left >= 0 && r.top >= 0 && r.right <= p->Width() && r.bottom <= p->Height();
}

// Every element name the program's controls and windows ask for, with its type.
const std::pair<const char*, const char*> kControls[] = {
    {"button", "button"}, {"resizebutton", "button"}, {"resizetoolbutton", "button"}, {"toolbutton", "button"},
    {"bigtoolbutton", "button"}, {"toolmenubutton", "menubutton"}, {"officemenubutton", "menubutton"},
    {"htracktoolbutton", "button"}, {"vtracktoolbutton", "button"}, {"editbutton", "button"},
    {"combobutton", "button"}, {"menuitembutton", "button"}, {"officequickbutton", "button"},
    {"officeribbonbutton", "button"}, {"dialogclosebutton", "button"}, {"zoominbutton", "button"},
    {"zoomoutbutton", "button"}, {"headerbutton", "button"}, {"checkbox", "checkradio"}, {"radiobox", "checkradio"},
    {"panel", "panel"}, {"groupbox", "panel"}, {"statusbar", "panel"}, {"expanel", "expanel"}, {"gauge", "gauge"},
    {"vgauge", "gauge"}, {"htrackbar", "trackbar"}, {"trackbar", "trackbar"}, {"hsplitter", "splitter"},
    {"vsplitter", "splitter"}, {"label", "label"}, {"menuheader", "label"}, {"stdlabel", "stdlabel"},
    {"hupdown", "updown"}, {"vupdown", "updown"}, {"tab", "tab"}, {"officetab", "tab"}, {"mainmenubar", "mainmenubar"},
    {"appmenu", "appmenu"}, {"edit", "edit"}, {"buttonedit", "edit"}, {"memo", "memo"}, {"listbox", "listbox"},
    {"checklistbox", "checklistbox"}, {"combobox", "combobox"}, {"hscrollbar", "scrollbar"},
    {"vscrollbar", "scrollbar"}, {"bothhscrollbar", "scrollbar"}, {"slider", "slider"}, {"bevel", "bevel"},
    {"listview", "listview"}, {"grid", "grid"}, {"controlbar", "controlbar"}, {"spinedit", "spinedit"},
    {"scrollbox", "scrollbox"}, {"treeview", "treeview"}, {"richedit", "richedit"},
    {"panel_font", "panel"}, {"panel_gift", "expanel"}, {"panel_giftvalue", "panel"}, {"panel_hall_left", "panel"},
    {"panel_hall_top", "panel"}, {"panel_room_left", "panel"}, {"panel_room_left_bottom", "panel"},
    {"panel_user", "panel"}, {"panel_userlist_search", "panel"}, {"conterpanelbg", "panel"},
    {"expanel_av", "expanel"}, {"toolbutton_close", "button"}, {"toolbutton_hall_vip", "button"},
    {"toolbutton_hall_tool1", "button"}, {"toolbutton_hall_tool2", "button"}, {"toolbutton_hall_tool3", "button"},
    {"toolbutton_hall_tool4", "button"}, {"toolbutton_hall_tool5", "button"}, {"toolbutton_font_tool1", "button"},
    {"toolbutton_font_tool2", "button"}, {"toolbutton_font_tool3", "button"}, {"toolbutton_font_tool4", "button"},
    {"toolbutton_control_tool5", "button"}, {"toobutton_hall_search", "button"}, {"button_volumesend", "button"},
    {"button_volumerece", "button"}, {"listbox_hall", "listbox"}, {"edit_hall_search", "edit"},
    {"checkbox_tool", "checkradio"},
};

// An ASSERT that fails here leaves this function but not the calling test, so the caller's later
// checks still run.
void CheckFrameObjects(const TbsSkinData& skin)
{
    for (const char* name : {"closebutton", "maxbutton", "minbutton", "sysmenubutton"}) {
        SCOPED_TRACE(name);
        const int32_t i = skin.IndexOfObject(name);
        ASSERT_GE(i, 0);
        const auto* b = dynamic_cast<const TbsDataSkinStdButton*>(skin.ObjectList[size_t(i)].get());
        ASSERT_NE(b, nullptr);
        // The button at rest is part of the frame picture itself, while its hot and pressed faces
        // are cut from the active picture that its index names.
        EXPECT_TRUE(Inside(b->SkinRect, &skin.Picture));
        EXPECT_TRUE(Inside(b->ActiveSkinRect, skin.GetActivePicture(b->ActivePictureIndex)));
        EXPECT_TRUE(Inside(b->DownRect, skin.GetActivePicture(b->ActivePictureIndex)));
    }
    const int32_t c = skin.IndexOfObject("caption");
    ASSERT_GE(c, 0);
    EXPECT_TRUE(Inside(skin.ObjectList[size_t(c)]->SkinRect, &skin.Picture));
    EXPECT_EQ(skin.Picture.Width(), skin.MaskPicture.Width());
    EXPECT_TRUE(Inside(skin.ClientRect, &skin.Picture));
    EXPECT_TRUE(Inside(skin.CaptionRect, &skin.Picture));
    EXPECT_TRUE(Inside(skin.ButtonsRect, &skin.Picture));
    // The ASSERT guards the next line, which calls through the pointer.
    ASSERT_NE(skin.GetActivePicture(skin.LayerFrame.PictureIndex), nullptr);
    EXPECT_TRUE(skin.GetActivePicture(skin.LayerFrame.PictureIndex)->HasAlpha());
}

// The ini text at the end of a stored skin's payload, past its pictures.
std::string IniTextOf(const char* name)
{
    TbsCompressedStoredSkin stored;
    stored.LoadFromCompressedFile(SkinFile(name));
    const std::string payload = InflateSkinData(
        {static_cast<const char*>(stored.CompressedStream.Memory()), size_t(stored.CompressedStream.GetSize())});
    // The payload opens with a four-byte version, which is stepped over.
    size_t pos = 4;
    // No length stands in front of a bitmap, so it is parsed just to learn how many bytes it
    // takes.
    const auto skipPicture = [&] {
        const auto read = win::ReadBmp(payload, pos);
        EXPECT_TRUE(read.ok());
        pos += read.ok() ? read->size : payload.size();
    };
    // Three picture slots, each led by a flag byte: 0 means that a bitmap follows, another value
    // that the slot is empty. Flags 0, 1, 0 skip a bitmap, then the flag byte alone, then a second
    // bitmap.
    for (int i = 0; i < 3 && pos < payload.size(); ++i)
        if (payload[pos++] == 0)
            skipPicture();
    int32_t count = 0;
    std::memcpy(&count, payload.data() + pos, 4);
    pos += 4;
    // The listed pictures follow one another without flag bytes, unlike the three slots before
    // them.
    for (int32_t i = 0; i < count && pos < payload.size(); ++i)
        skipPicture();
    return pos < payload.size() ? payload.substr(pos) : std::string();
}

} // namespace

// The skin load's hashed ini gives every value of the shipped skins as the
// framework's memory ini reads it, also when the reads hop between sections.
TEST(ShippedSkins, TheLoadsIniReadsEveryKeyAsTheMemoryIni)
{
    for (const char* name : {"skin1.skn", "skin2.skn"}) {
        SCOPED_TRACE(name);
        std::string text = IniTextOf(name);
        ASSERT_NE(text.find("[VERSION]"), std::string::npos);
        const TbsSkinIniFile fast(text);
        text.assign(text.size(), '#'); // the ini keeps its own copy
        TMemIniFile reference("");
        TStringList lines;
        // The text is taken from the file again, since the first copy holds nothing but # by now.
        lines.SetText(IniTextOf(name));
        reference.SetStrings(lines);

        TStringList a, b;
        fast.ReadSections(a);
        reference.ReadSections(b);
        ASSERT_EQ(a.GetText(), b.GetText());
        // Two empty lists would be equal too, so the sections are also counted.
        ASSERT_GT(b.Count(), 10);
        std::vector<std::pair<std::string, std::string>> keys;
        for (int s = 0; s < b.Count(); ++s) {
            TStringList fk, rk;
            fast.ReadSection(b[s], fk);
            reference.ReadSection(b[s], rk);
            EXPECT_EQ(fk.GetText(), rk.GetText()) << b[s];
            for (int k = 0; k < rk.Count(); ++k)
                keys.emplace_back(b[s], rk[k]);
            // A key that should be missing from the section, so that the default value is compared
            // as well as the stored ones.
            keys.emplace_back(b[s], "no such key");
        }
        // Each key read after one of another section, then in file order.
        for (size_t i = 0; i < keys.size(); ++i) {
            // The first of the two reads jumps about the list, the second goes through it in
            // order. With 1000 keys, i = 1 reads key 919 and then key 1, and i = 2 reads key 838
            // and then key 2, so a result that hangs on the section read last would show.
            for (const auto& [section, key] : {keys[(i * 7919) % keys.size()], keys[i]}) {
                EXPECT_EQ(fast.ReadString(section, key, "<def>"), reference.ReadString(section, key, "<def>"))
                    << section << "/" << key;
                // Section names must be found whatever their case. The hashed ini gets the
                // upper-case name here, while the reference keeps the name as the file writes it.
                EXPECT_EQ(fast.ReadString(win::AnsiUpperCase(section), key, "<def>"),
                          reference.ReadString(section, key, "<def>"))
                    << section << "/" << key;
            }
        }
    }
}

TEST(ShippedSkins, DefaultSkinHoldsEveryElementTheProgramNeeds)
{
    LoadedSkin skin("skin1.skn");
    const TbsSkinData& d = skin.data;
    // LoadedSkin merely records a failed load, so the test ends here when there is no skin to look
    // at.
    ASSERT_FALSE(d.Empty);
    // The skin keeps its comment in the ANSI code page, so it is converted to UTF-8 bytes before
    // the comparison.
    EXPECT_EQ(win::AnsiToUtf8(d.SkinComments), win::Utf8Bytes(u8"默认皮肤：蓝灰色调"));
    EXPECT_GE(d.ActivePictures.size(), 10u);
    EXPECT_EQ(d.ActivePictureNames.Count(), int(d.ActivePictures.size()));

    // A name that is not found ends the whole test, because its index is used right after the
    // lookup.
    for (const auto& [name, type] : kControls) {
        SCOPED_TRACE(name);
        const int32_t i = d.IndexOfControl(name);
        ASSERT_GE(i, 0);
        const TbsDataSkinControl& c = *d.ControlList[size_t(i)];
        EXPECT_EQ(SkinControlTypeWord(c), type);
        // An index of -1 marks an element without a picture, and so without areas to measure.
        if (c.PictureIndex == -1)
            continue;
        const TbsSkinPicture* picture = d.GetActivePicture(c.PictureIndex);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(Inside(c.SkinRect, picture));
        // Size of the resting face. ClientRect and the corner points below count from the face's
        // own top left, not from the picture's, so they are held against w and h.
        const int w = c.SkinRect.right - c.SkinRect.left, h = c.SkinRect.bottom - c.SkinRect.top;
        // Up-down elements are left out here; their parts are checked in a test of their own.
        if (const auto* f = dynamic_cast<const TbsDataSkinCustomControl*>(&c);
            f && !dynamic_cast<const TbsDataSkinUpDownControl*>(&c)) {
            EXPECT_TRUE(Inside(f->ClientRect, nullptr) || (f->ClientRect.left >= 0 && f->ClientRect.top >= 0 &&
                                                           f->ClientRect.right <= w && f->ClientRect.bottom <= h));
            EXPECT_LE(f->LeftTopPoint.x, f->RightTopPoint.x);
            EXPECT_LE(f->LeftTopPoint.y, f->LeftBottomPoint.y);
            EXPECT_LE(f->RightBottomPoint.x, w);
            EXPECT_LE(f->RightBottomPoint.y, h);
        }
        if (const auto* b = dynamic_cast<const TbsDataSkinButtonControl*>(&c)) {
            // The hot and pressed faces must have exactly the resting face's size, so that a
            // change of state covers the same area.
            for (const win::RECT* r : {&b->ActiveSkinRect, &b->DownSkinRect}) {
                EXPECT_TRUE(Inside(*r, picture));
                EXPECT_EQ(r->right - r->left, w);
                EXPECT_EQ(r->bottom - r->top, h);
            }
        }
    }
    // The loop above has already ended the test if this element is missing, so the index is valid.
    // A cast to a reference throws on a wrong type instead of giving null, and GoogleTest reports
    // that as a failure.
    const auto& button = dynamic_cast<const TbsDataSkinButtonControl&>(*d.ControlList[size_t(d.IndexOfControl("button"))]);
    EXPECT_NE(d.GetActivePicture(button.MaskPictureIndex), nullptr);
    EXPECT_NE(d.GetActivePicture(button.GlowLayerPictureIndex), nullptr);
    EXPECT_GT(button.FrameCount, 1);
    for (const char* name : {"menuitem", "mainmenubaritem", "mainmenuclose", "anim", "logo", "glowbutton",
                             "minimizebutton", "rollupbutton", "traybutton"})
        EXPECT_GE(d.IndexOfObject(name), 0) << name;
    CheckFrameObjects(d);
    EXPECT_NE(d.GetActivePicture(d.PopupWindow.WindowPictureIndex), nullptr);
    EXPECT_NE(d.GetActivePicture(d.HintWindow.WindowPictureIndex), nullptr);
    EXPECT_NE(d.GetActivePicture(d.BGPictureIndex), nullptr);
    EXPECT_NE(d.SkinColors.CBtnFace, SystemColor(15));
}

// The hall's captionless buttons and the size the hall gives each: their words
// and icons are in the pictures, which must not be stretched.
struct HallButton {
    const char* name;
    int width, height;
};
// The names are spelled as in kControls, toobutton_hall_search included, because the lookup goes
// by this text.
const HallButton kHallButtons[] = {
    {"toolbutton_hall_vip", 60, 22},   {"toolbutton_hall_tool1", 64, 64}, {"toolbutton_hall_tool2", 64, 64},
    {"toolbutton_hall_tool3", 64, 64}, {"toolbutton_hall_tool4", 64, 64}, {"toolbutton_hall_tool5", 64, 64},
    {"toobutton_hall_search", 50, 24},
};

// Pixels of an area, row by row.
std::vector<uint32_t> Pixels(const TbsSkinPicture& p, const win::RECT& r)
{
    // Pixel (x, y) ends up at index (y - top) * width + (x - left). The width is not kept, so
    // callers compare sizes on their own. The top byte is masked off, so pixels that differ in
    // alpha alone count as equal. The area is not checked here and must lie within the picture.
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.push_back(p.ScanLine(y)[x] & 0xFFFFFFu);
    return out;
}

// A pixel counts as ink when its three channels add up to less than 330, a mean below 110. Grey
// 0x404040 gives 192 and is ink, 0xC0C0C0 gives 576 and is not.
bool HasInk(const std::vector<uint32_t>& pixels)
{
    for (uint32_t c : pixels)
        if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 110)
            return true;
    return false;
}

TEST(ShippedSkins, HallButtonsHaveTheirOwnPicturesInFourStates)
{
    LoadedSkin skin("skin1.skn");
    const TbsSkinData& d = skin.data;
    std::vector<std::vector<uint32_t>> faces;
    for (const HallButton& hb : kHallButtons) {
        SCOPED_TRACE(hb.name);
        const int32_t i = d.IndexOfControl(hb.name);
        ASSERT_GE(i, 0);
        const auto* b = dynamic_cast<const TbsDataSkinButtonControl*>(d.ControlList[size_t(i)].get());
        ASSERT_NE(b, nullptr);
        const TbsSkinPicture* picture = d.GetActivePicture(b->PictureIndex);
        ASSERT_NE(picture, nullptr);
        std::vector<std::vector<uint32_t>> states;
        // The order matters: the resting face goes in first, and states[0] stands for it below.
        for (const win::RECT* r : {&b->SkinRect, &b->ActiveSkinRect, &b->DownSkinRect, &b->DisabledSkinRect}) {
            ASSERT_TRUE(Inside(*r, picture));
            EXPECT_EQ(r->right - r->left, hb.width);
            EXPECT_EQ(r->bottom - r->top, hb.height);
            states.push_back(Pixels(*picture, *r));
        }
        // Four states make six pairs; c starts after a, so no state is compared with itself.
        for (size_t a = 0; a < states.size(); ++a)
            for (size_t c = a + 1; c < states.size(); ++c)
                EXPECT_NE(states[a], states[c]) << "states " << a << " and " << c << " look alike";
        EXPECT_TRUE(HasInk(states[0])) << "no word or icon on the face";
        // Faces of different sizes give lists of different lengths and differ anyway. The check
        // therefore bites among the 64 by 64 buttons, with 4096 pixels each, against 1320 and 1200
        // for the other two.
        for (const auto& other : faces)
            EXPECT_NE(states[0], other) << "shares its picture with another hall button";
        faces.push_back(states[0]);
    }
}

// An up-down element is its two buttons at rest and nothing more: the
// control takes the element's size and cuts its buttons from it. The hot and
// pressed buttons are the same size elsewhere in the picture. Horizontal: down
// (left) beside up (right); vertical: up above down.
TEST(ShippedSkins, UpDownElementsAreTheirPairOfButtonsAtRest)
{
    LoadedSkin skin("skin1.skn");
    const TbsSkinData& d = skin.data;
    for (const char* name : {"hupdown", "vupdown"}) {
        SCOPED_TRACE(name);
        const int32_t i = d.IndexOfControl(name);
        ASSERT_GE(i, 0);
        const auto* u = dynamic_cast<const TbsDataSkinUpDownControl*>(d.ControlList[size_t(i)].get());
        ASSERT_NE(u, nullptr);
        const TbsSkinPicture* picture = d.GetActivePicture(u->PictureIndex);
        ASSERT_NE(picture, nullptr);
        // UnionRect gives the box around both buttons, which would hide a gap between them, so the
        // shared edge is checked as well below. Buttons at {0, 0, 10, 20} and {10, 0, 20, 20} give
        // {0, 0, 20, 20} and don't overlap, since touching is no intersection.
        win::RECT both{};
        UnionRect(&both, &u->UpButtonRect, &u->DownButtonRect);
        EXPECT_TRUE(EqualRect(&both, &u->SkinRect));
        win::RECT overlap{};
        EXPECT_FALSE(IntersectRect(&overlap, &u->UpButtonRect, &u->DownButtonRect));
        if (name[0] == 'h')
            EXPECT_EQ(u->DownButtonRect.right, u->UpButtonRect.left);
        else
            EXPECT_EQ(u->UpButtonRect.bottom, u->DownButtonRect.top);
        // The resting button comes first in each pair, one of its other states second.
        const std::pair<const win::RECT*, const win::RECT*> states[] = {
            {&u->UpButtonRect, &u->ActiveUpButtonRect}, {&u->UpButtonRect, &u->DownUpButtonRect},
            {&u->DownButtonRect, &u->ActiveDownButtonRect}, {&u->DownButtonRect, &u->DownDownButtonRect}};
        for (const auto& [rest, state] : states) {
            ASSERT_TRUE(Inside(*state, picture));
            EXPECT_EQ(state->right - state->left, rest->right - rest->left);
            EXPECT_EQ(state->bottom - state->top, rest->bottom - rest->top);
            EXPECT_NE(Pixels(*picture, *state), Pixels(*picture, *rest)) << "a state looks like the button at rest";
        }
    }
}

// The application menu's entry faces (the command and the page entry under
// the mouse, the open page's entry) are drawn faces: a frame around a fill,
// not one flat colour, which would show the entry blank when it is hot.
TEST(ShippedSkins, ApplicationMenuEntryFacesAreDrawn)
{
    LoadedSkin skin("skin1.skn");
    const TbsSkinData& d = skin.data;
    const int32_t i = d.IndexOfControl("appmenu");
    ASSERT_GE(i, 0);
    const auto* m = dynamic_cast<const TbsDataSkinAppMenu*>(d.ControlList[size_t(i)].get());
    ASSERT_NE(m, nullptr);
    const TbsSkinPicture* picture = d.GetActivePicture(m->PictureIndex);
    ASSERT_NE(picture, nullptr);
    const std::pair<const char*, const win::RECT*> faces[] = {
        {"itemrect", &m->ItemRect}, {"pageitemrect", &m->PageItemRect}, {"pageitemactiverect", &m->PageItemActiveRect}};
    for (const auto& [name, r] : faces) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Inside(*r, picture));
        const std::vector<uint32_t> px = Pixels(*picture, *r);
        // With an even height, size() / 2 is the start of the middle row, and half the width moves
        // on to its centre. In a face 20 wide and 10 high that is 100 + 10 = 110: row 5, column
        // 10.
        const size_t middle = px.size() / 2 + size_t(r->right - r->left) / 2;
        EXPECT_NE(px.front(), px[middle]) << "the face's edge and middle are one colour";
        // A single odd corner pixel would satisfy the check above, so more than 100 pixels have to
        // differ from the middle.
        EXPECT_GT(std::count_if(px.begin(), px.end(), [&](uint32_t c) { return c != px[middle]; }), 100);
    }
}

// A button's hover animation shows its frames in place of the face, so each
// frame has the face's size (a shorter one would leave the face's last rows
// unpainted, black).
TEST(ShippedSkins, ButtonAnimationFramesHaveTheFacesSize)
{
    LoadedSkin skin("skin1.skn");
    const TbsSkinData& d = skin.data;
    int animated = 0;
    for (const auto& c : d.ControlList) {
        const auto* b = dynamic_cast<const TbsDataSkinButtonControl*>(c.get());
        // Elements without an animation are passed over. A frame count of zero must not get
        // through, since it is the divisor below.
        if (!b || IsNullRect(b->AnimateSkinRect) || b->FrameCount <= 0) continue;
        SCOPED_TRACE(b->SectionName);
        ++animated;
        const win::RECT& a = b->AnimateSkinRect;
        // Frames lie side by side when the strip is wider than the face, and stacked otherwise.
        // For a face of 20 by 22 with five frames, a strip of 100 by 22 gives 100 / 5 = 20, and
        // one of 20 by 110 gives 110 / 5 = 22.
        const bool across = a.right - a.left > b->SkinRect.right - b->SkinRect.left;
        EXPECT_EQ(across ? (a.right - a.left) / b->FrameCount : a.right - a.left, b->SkinRect.right - b->SkinRect.left);
        EXPECT_EQ(across ? a.bottom - a.top : (a.bottom - a.top) / b->FrameCount, b->SkinRect.bottom - b->SkinRect.top);
        EXPECT_TRUE(Inside(a, d.GetActivePicture(b->PictureIndex)));
    }
    // Without this the test would pass on a skin in which no button is animated.
    EXPECT_GT(animated, 0);
}

TEST(ShippedSkins, RoomFrameSkinIsAFrameOfItsOwnColours)
{
    LoadedSkin room("skin2.skn");
    LoadedSkin main("skin1.skn");
    ASSERT_FALSE(room.data.Empty);
    CheckFrameObjects(room.data);
    EXPECT_TRUE(room.data.ControlList.empty());
    // The caption colour tells the two frames apart.
    const uint32_t a = room.data.Picture.ScanLine(12)[150], b = main.data.Picture.ScanLine(12)[150];
    // Sum of the channel differences, from 0 to 765. The channels are cast to int because an
    // unsigned subtraction would wrap below zero. Colours (200, 100, 50) and (180, 80, 30) differ
    // by 60 and would pass.
    const int diff = std::abs(int(a & 0xFF) - int(b & 0xFF)) + std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF)) +
                     std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF));
    EXPECT_GT(diff, 50);
}

// The room's edits open their menus with the room frame's skin: it carries
// the default skin's menu frame and items, so those menus look like every
// other menu of the program instead of falling back to the plain look.
TEST(ShippedSkins, RoomFrameSkinHasTheDefaultMenus)
{
    LoadedSkin room("skin2.skn");
    LoadedSkin main("skin1.skn");
    ASSERT_FALSE(room.data.Empty);
    // Each skin's index is looked up among its own pictures, so the two skins may number them
    // differently.
    const TbsSkinPicture* frame = room.data.GetActivePicture(room.data.PopupWindow.WindowPictureIndex);
    ASSERT_NE(frame, nullptr) << "a skinned menu frame";
    const TbsSkinPicture* mainFrame = main.data.GetActivePicture(main.data.PopupWindow.WindowPictureIndex);
    ASSERT_NE(mainFrame, nullptr);
    EXPECT_EQ(Pixels(*frame, {0, 0, frame->Width(), frame->Height()}),
              Pixels(*mainFrame, {0, 0, mainFrame->Width(), mainFrame->Height()}));
    const int i = room.data.IndexOfObject("menuitem");
    ASSERT_GE(i, 0);
    const auto& item = *room.data.ObjectList[size_t(i)];
    const TbsSkinPicture* items = room.data.GetActivePicture(item.ActivePictureIndex);
    ASSERT_TRUE(Inside(item.SkinRect, items));
    const auto& mainItem = *main.data.ObjectList[size_t(main.data.IndexOfObject("menuitem"))];
    // Each item is cut out with its own rectangle, so it may sit at another place in each picture.
    EXPECT_EQ(Pixels(*items, item.SkinRect),
              Pixels(*main.data.GetActivePicture(mainItem.ActivePictureIndex), mainItem.SkinRect));
}
