/*
 * Builds a family of plain data classes from key lists, so that a field, its ini key and its
 * default are written down in one place. Each list takes two macros as parameters: F gets a type
 * code, a field name and a default, while K also gets the key text for a field whose key differs
 * from its name. The same list is expanded once into fields and again into the reading and writing
 * code, so a new key needs just one more line in it. A new class needs a list, a declaration after
 * its base, an implementation line in the .cpp and a row in the type table there, with the table's
 * size raised.
 */
#pragma once
// Control descriptors: one object per "name:type" entry of SKINCONTROLS,
// holding as plain public fields everything the skin says about that element.
// Skinned controls find theirs by name through TbsSkinData::IndexOfControl,
// test its class and read the fields. Descriptors draw nothing and are not
// changed after reading.
//
// Each class's keys are listed once below (see bsSkinFields.h); a class
// reads its base's keys first. Picture indexes are stored as read: readers
// check them against the picture list (TbsSkinData::GetActivePicture).

#include "skin/data/bsSkinFields.h"

#include <memory>
#include <string>
#include <string_view>

// The root: the element name and the picture it is cut from.
#define BS_DATA_SKIN_CONTROL_KEYS(F, K) \
    F(I, PictureIndex, -1) \
    F(I, MaskPictureIndex, -1) \
    F(R, SkinRect, {})

// The 9-part frame of a resizable element.
#define BS_DATA_SKIN_CUSTOM_CONTROL_KEYS(F, K) \
    F(P, LeftTopPoint, {}) \
    F(P, RightTopPoint, {}) \
    F(P, LeftBottomPoint, {}) \
    F(P, RightBottomPoint, {}) \
    F(R, ClientRect, {}) \
    F(B, LeftStretch, false) \
    F(B, TopStretch, false) \
    F(B, RightStretch, false) \
    F(B, BottomStretch, false) \
    F(B, StretchEffect, false) \
    F(ST, StretchType, stFull)

// TbsDataSkinPanelControl
#define BS_DATA_SKIN_PANEL_CONTROL_KEYS(F, K) \
    F(I, BGPictureIndex, -1) \
    F(R, CaptionRect, {}) \
    F(AL, Alignment, taCenter) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(R, CheckImageRect, {}) \
    F(R, UncheckImageRect, {}) \
    F(R, MarkFrameRect, {}) \
    F(R, FrameRect, {}) \
    F(R, FrameTextRect, {}) \
    F(I, FrameLeftOffset, 0) \
    F(I, FrameRightOffset, 0) \
    F(R, GripperRect, {}) \
    F(B, GripperTransparent, false) \
    F(C, GripperTransparentColor, 0) \
    F(R, ButtonRect, {}) \
    F(R, ButtonActiveRect, {}) \
    F(R, ButtonDownRect, {}) \
    F(B, ButtonTransparent, false) \
    F(C, ButtonTransparentColor, 0)

// TbsDataSkinExPanelControl
#define BS_DATA_SKIN_EX_PANEL_CONTROL_KEYS(F, K) \
    F(R, RollHSkinRect, {}) \
    F(R, RollVSkinRect, {}) \
    F(I, RollLeftOffset, 0) \
    F(I, RollRightOffset, 0) \
    F(I, RollTopOffset, 0) \
    F(I, RollBottomOffset, 0) \
    F(R, RollVCaptionRect, {}) \
    F(R, RollHCaptionRect, {}) \
    F(R, CloseButtonRect, {}) \
    F(R, CloseButtonActiveRect, {}) \
    F(R, CloseButtonDownRect, {}) \
    F(R, HRollButtonRect, {}) \
    F(R, HRollButtonActiveRect, {}) \
    F(R, HRollButtonDownRect, {}) \
    F(R, HRestoreButtonRect, {}) \
    F(R, HRestoreButtonActiveRect, {}) \
    F(R, HRestoreButtonDownRect, {}) \
    F(R, VRollButtonRect, {}) \
    F(R, VRollButtonActiveRect, {}) \
    F(R, VRollButtonDownRect, {}) \
    F(R, VRestoreButtonRect, {}) \
    F(R, VRestoreButtonActiveRect, {}) \
    F(R, VRestoreButtonDownRect, {}) \
    F(R, CaptionRect, {}) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(B, ButtonsTransparent, false) \
    F(C, ButtonsTransparentColor, 0)

// TbsDataSkinMenuButtonControl
#define BS_DATA_SKIN_MENU_BUTTON_CONTROL_KEYS(F, K) \
    F(R, TrackButtonRect, {})

// TbsDataSkinButtonControl
#define BS_DATA_SKIN_BUTTON_CONTROL_KEYS(F, K) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, ActiveFontColor, 0) \
    F(C, DownFontColor, 0) \
    F(C, DisabledFontColor, 0) \
    F(R, ActiveSkinRect, {}) \
    F(R, DownSkinRect, {}) \
    F(R, FocusedSkinRect, {}) \
    F(R, DisabledSkinRect, {}) \
    F(B, Morphing, false) \
    F(MK, MorphKind, mkDefault) \
    F(R, AnimateSkinRect, {}) \
    F(I, FrameCount, 0) \
    F(I, AnimateInterval, 25) \
    F(B, ShowFocus, false) \
    F(R, MenuMarkerFlatRect, {}) \
    F(R, MenuMarkerRect, {}) \
    F(R, MenuMarkerActiveRect, {}) \
    F(R, MenuMarkerDownRect, {}) \
    F(C, MenuMarkerTransparentColor, 0) \
    F(I, GlowLayerPictureIndex, -1) \
    F(I, GlowLayerMaskPictureIndex, -1) \
    F(I, GlowLayerOffsetLeft, 0) \
    F(I, GlowLayerOffsetTop, 0) \
    F(I, GlowLayerOffsetRight, 0) \
    F(I, GlowLayerOffsetBottom, 0) \
    F(I, GlowLayerShowOffsetX, 0) \
    F(I, GlowLayerShowOffsetY, 0) \
    F(I, GlowLayerAlphaBlendValue, 255)

// TbsDataSkinCheckRadioControl
#define BS_DATA_SKIN_CHECK_RADIO_CONTROL_KEYS(F, K) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, ActiveFontColor, 0) \
    F(C, UnEnabledFontColor, 0) \
    F(C, FrameFontColor, 0) \
    F(R, ActiveSkinRect, {}) \
    F(R, CheckImageArea, {}) \
    F(R, TextArea, {}) \
    F(R, CheckImageRect, {}) \
    F(R, UncheckImageRect, {}) \
    F(R, ActiveCheckImageRect, {}) \
    F(R, ActiveUncheckImageRect, {}) \
    F(R, UnEnabledCheckImageRect, {}) \
    F(R, UnEnabledUncheckImageRect, {}) \
    F(R, GrayedCheckImageRect, {}) \
    F(R, ActiveGrayedCheckImageRect, {}) \
    F(B, Morphing, false) \
    F(MK, MorphKind, mkDefault)

// TbsDataSkinGaugeControl
#define BS_DATA_SKIN_GAUGE_CONTROL_KEYS(F, K) \
    F(R, ProgressArea, {}) \
    F(R, ProgressRect, {}) \
    F(I, BeginOffset, 0) \
    F(I, EndOffset, 0) \
    F(B, Vertical, false) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(B, ProgressTransparent, false) \
    F(C, ProgressTransparentColor, 0) \
    F(B, ProgressStretch, false) \
    F(R, AnimationSkinRect, {}) \
    F(I, AnimationCountFrames, 0) \
    F(I, AnimationTimerInterval, 0) \
    F(R, ProgressAnimationSkinRect, {}) \
    F(I, ProgressAnimationCountFrames, 0) \
    F(I, ProgressAnimationTimerInterval, 0) \
    F(I, AnimationBeginOffset, 0) \
    F(I, AnimationEndOffset, 0)

// TbsDataSkinSplitterControl
#define BS_DATA_SKIN_SPLITTER_CONTROL_KEYS(F, K) \
    F(R, GripperRect, {}) \
    F(B, GripperTransparent, false) \
    F(C, GripperTransparentColor, 0)

// TbsDataSkinTrackBarControl
#define BS_DATA_SKIN_TRACK_BAR_CONTROL_KEYS(F, K) \
    F(R, ActiveSkinRect, {}) \
    F(R, TrackArea, {}) \
    F(R, ButtonRect, {}) \
    F(R, ActiveButtonRect, {}) \
    F(B, Vertical, false) \
    F(B, ButtonTransparent, false) \
    F(C, ButtonTransparentColor, 0)

// TbsDataSkinLabelControl
#define BS_DATA_SKIN_LABEL_CONTROL_KEYS(F, K) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0)

// TbsDataSkinStdLabelControl
#define BS_DATA_SKIN_STD_LABEL_CONTROL_KEYS(F, K) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, ActiveFontColor, 16711680)

// TbsDataSkinUpDownControl
#define BS_DATA_SKIN_UP_DOWN_CONTROL_KEYS(F, K) \
    F(R, UpButtonRect, {}) \
    F(R, ActiveUpButtonRect, {}) \
    F(R, DownUpButtonRect, {}) \
    F(R, DownButtonRect, {}) \
    F(R, ActiveDownButtonRect, {}) \
    F(R, DownDownButtonRect, {})

// TbsDataSkinGridControl
#define BS_DATA_SKIN_GRID_CONTROL_KEYS(F, K) \
    F(R, FixedCellRect, {}) \
    F(R, SelectCellRect, {}) \
    F(R, FocusCellRect, {}) \
    F(I, FixedCellLeftOffset, 0) \
    F(I, FixedCellRightOffset, 0) \
    F(R, FixedCellTextRect, {}) \
    F(I, CellLeftOffset, 0) \
    F(I, CellRightOffset, 0) \
    F(R, CellTextRect, {}) \
    F(I, BGPictureIndex, -1) \
    F(C, LinesColor, 0) \
    F(C, BGColor, 0) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, SelectFontColor, 0) \
    F(C, FocusFontColor, 0) \
    F(T, FixedFontName, "Arial") \
    F(I, FixedFontHeight, 14) \
    F(FS, FixedFontStyle, {}) \
    F(C, FixedFontColor, 0) \
    F(B, CellStretchEffect, false) \
    F(B, FixedCellStretchEffect, false) \
    F(B, ShowFocus, false)

// TbsDataSkinTabControl
#define BS_DATA_SKIN_TAB_CONTROL_KEYS(F, K) \
    F(R, TabRect, {}) \
    F(R, ActiveTabRect, {}) \
    F(R, FocusTabRect, {}) \
    F(R, MouseInTabRect, {}) \
    F(R, ClientRect, {}) \
    F(I, BGPictureIndex, -1) \
    F(P, LeftTopPoint, {}) \
    F(P, RightTopPoint, {}) \
    F(P, LeftBottomPoint, {}) \
    F(P, RightBottomPoint, {}) \
    F(I, TabLeftOffset, 0) \
    F(I, TabRightOffset, 0) \
    F(R, TabsBGRect, {}) \
    F(B, TabStretchEffect, false) \
    F(B, LeftStretch, false) \
    F(B, TopStretch, false) \
    F(B, RightStretch, false) \
    F(B, BottomStretch, false) \
    F(B, StretchEffect, false) \
    F(ST, StretchType, stFull) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, ActiveFontColor, 0) \
    F(C, FocusFontColor, 0) \
    F(C, MouseInFontColor, 0) \
    F(T, UpDown, "") \
    F(B, ShowFocus, false) \
    F(I, FocusOffsetX, 0) \
    F(I, FocusOffsetY, 0) \
    F(R, CloseButtonRect, {}) \
    F(R, CloseButtonActiveRect, {}) \
    F(R, CloseButtonDownRect, {}) \
    F(B, ButtonTransparent, false) \
    F(C, ButtonTransparentColor, 0) \
    F(R, DividerRect, {}) \
    F(B, DividerTransparent, false) \
    F(C, DividerTransparentColor, 0) \
    F(R, MDICloseRect, {}) \
    F(R, MDICloseActiveRect, {}) \
    F(R, MDICloseDownRect, {}) \
    F(R, MDIRestoreRect, {}) \
    F(R, MDIRestoreActiveRect, {}) \
    F(R, MDIRestoreDownRect, {}) \
    F(R, MDIMinRect, {}) \
    F(R, MDIMinActiveRect, {}) \
    F(R, MDIMinDownRect, {}) \
    F(B, MDIButtonsTransparent, false) \
    F(C, MDIButtonsTransparentColor, 0)

// TbsDataSkinMainMenuBar
#define BS_DATA_SKIN_MAIN_MENU_BAR_KEYS(F, K) \
    F(R, ItemsRect, {}) \
    F(T, MenuBarItem, "") \
    F(T, CloseButton, "") \
    F(T, MinButton, "") \
    F(T, MaxButton, "") \
    F(T, SysMenuButton, "") \
    F(C, TrackMarkColor, 0) \
    F(C, TrackMarkActiveColor, 0) \
    F(B, StretchEffect, false) \
    F(B, ItemTransparent, false)

// TbsDataSkinControlBar
#define BS_DATA_SKIN_CONTROL_BAR_KEYS(F, K) \
    F(R, ItemRect, {}) \
    F(I, BGPictureIndex, -1) \
    F(R, HGripRect, {}) \
    F(R, VGripRect, {}) \
    F(I, GripOffset1, 0) \
    F(I, GripOffset2, 0) \
    F(B, ItemStretchEffect, false) \
    F(I, ItemOffset1, 3) \
    F(I, ItemOffset2, 3) \
    F(B, ItemTransparent, false) \
    F(C, ItemTransparentColor, 0) \
    F(B, GripTransparent, false) \
    F(C, GripTransparentColor, 0)

// TbsDataSkinAppMenu
#define BS_DATA_SKIN_APP_MENU_KEYS(F, K) \
    F(I, BGPictureIndex, -1) \
    F(B, BGStretchEffect, false) \
    F(R, ItemRect, {}) \
    F(R, PageItemRect, {}) \
    F(R, PageItemActiveRect, {}) \
    F(I, ItemOffset1, 3) \
    F(I, ItemOffset2, 3) \
    F(I, PageItemOffset1, 10) \
    F(I, PageItemOffset2, 10) \
    F(I, PageOffset, 0) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(I, FontPageHeight, 16) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, DisabledFontColor, 0) \
    F(C, ActiveFontColor, 0) \
    F(C, FontPageColor, 0) \
    F(C, ActiveFontPageColor, 0) \
    F(R, GripperRect, {}) \
    F(C, GripperTransparentColor, 0) \
    F(R, TopLineRect, {}) \
    F(I, TopLineOffset1, 0) \
    F(I, TopLineOffset2, 0)

// TbsDataSkinMemoControl
#define BS_DATA_SKIN_MEMO_CONTROL_KEYS(F, K) \
    F(C, BGColor, 0) \
    F(C, ActiveBGColor, 0)

// TbsDataSkinEditControl
#define BS_DATA_SKIN_EDIT_CONTROL_KEYS(F, K) \
    F(R, ActiveSkinRect, {}) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, DisabledFontColor, 0) \
    F(C, ActiveFontColor, 0) \
    F(R, ButtonRect, {}) \
    F(R, ActiveButtonRect, {}) \
    F(R, DownButtonRect, {}) \
    F(R, UnEnabledButtonRect, {})

// TbsDataSkinCheckListBox
#define BS_DATA_SKIN_CHECK_LIST_BOX_KEYS(F, K) \
    F(R, ItemCheckRect, {}) \
    F(R, CheckImageRect, {}) \
    F(R, UncheckImageRect, {})

// TbsDataSkinListBox
#define BS_DATA_SKIN_LIST_BOX_KEYS(F, K) \
    F(R, ItemRect, {}) \
    F(R, ActiveItemRect, {}) \
    F(R, FocusItemRect, {}) \
    F(I, ItemLeftOffset, 0) \
    F(I, ItemRightOffset, 0) \
    F(R, ItemTextRect, {}) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, ActiveFontColor, 0) \
    F(C, FocusFontColor, 0) \
    F(R, CaptionRect, {}) \
    F(T, CaptionFontName, "Arial") \
    F(I, CaptionFontHeight, 14) \
    F(FS, CaptionFontStyle, {}) \
    F(C, CaptionFontColor, 0) \
    F(R, UpButtonRect, {}) \
    F(R, ActiveUpButtonRect, {}) \
    F(R, DownUpButtonRect, {}) \
    F(R, DownButtonRect, {}) \
    F(R, ActiveDownButtonRect, {}) \
    F(R, DownDownButtonRect, {}) \
    F(R, CheckButtonRect, {}) \
    F(R, ActiveCheckButtonRect, {}) \
    F(R, DownCheckButtonRect, {}) \
    F(T, VScrollBarName, "vscrollbar") \
    F(T, HScrollBarName, "hscrollbar") \
    K(T, BothScrollBarName, "bothhscrollbarname", "bothhscrollbar") \
    F(B, ShowFocus, false) \
    F(R, DisabledButtonsRect, {}) \
    F(R, ButtonsArea, {})

// TbsDataSkinComboBox
#define BS_DATA_SKIN_COMBO_BOX_KEYS(F, K) \
    F(R, ActiveSkinRect, {}) \
    F(R, ItemRect, {}) \
    F(R, ActiveItemRect, {}) \
    F(R, FocusItemRect, {}) \
    F(I, ItemLeftOffset, 0) \
    F(I, ItemRightOffset, 0) \
    F(R, ItemTextRect, {}) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, FocusFontColor, 0) \
    F(C, ActiveFontColor, 0) \
    F(T, ListBoxName, "") \
    F(R, ButtonRect, {}) \
    F(R, ActiveButtonRect, {}) \
    F(R, DownButtonRect, {}) \
    F(R, UnEnabledButtonRect, {}) \
    F(B, ItemStretchEffect, false) \
    F(B, FocusItemStretchEffect, false) \
    F(B, ShowFocus, false)

// TbsDataSkinScrollBarControl
#define BS_DATA_SKIN_SCROLL_BAR_CONTROL_KEYS(F, K) \
    F(R, TrackArea, {}) \
    F(R, UpButtonRect, {}) \
    F(R, ActiveUpButtonRect, {}) \
    F(R, DownUpButtonRect, {}) \
    F(R, DownButtonRect, {}) \
    F(R, ActiveDownButtonRect, {}) \
    F(R, DownDownButtonRect, {}) \
    F(R, ThumbRect, {}) \
    F(R, ActiveThumbRect, {}) \
    F(R, DownThumbRect, {}) \
    F(I, ThumbOffset1, 0) \
    F(I, ThumbOffset2, 0) \
    F(B, ThumbTransparent, false) \
    F(C, ThumbTransparentColor, 0) \
    F(B, ThumbStretchEffect, false) \
    F(I, ThumbMinSize, 0) \
    F(I, ThumbMinPageSize, 0) \
    F(R, GlyphRect, {}) \
    F(R, ActiveGlyphRect, {}) \
    F(R, DownGlyphRect, {}) \
    F(B, GlyphTransparent, false) \
    F(C, GlyphTransparentColor, 0)

// TbsDataSkinSpinEditControl
#define BS_DATA_SKIN_SPIN_EDIT_CONTROL_KEYS(F, K) \
    F(R, ActiveSkinRect, {}) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, ActiveFontColor, 0) \
    F(C, DisabledFontColor, 0) \
    F(R, UpButtonRect, {}) \
    F(R, ActiveUpButtonRect, {}) \
    F(R, DownUpButtonRect, {}) \
    F(R, DownButtonRect, {}) \
    F(R, ActiveDownButtonRect, {}) \
    F(R, DownDownButtonRect, {})

// TbsDataSkinScrollBoxControl
#define BS_DATA_SKIN_SCROLL_BOX_CONTROL_KEYS(F, K) \
    F(I, BGPictureIndex, -1)

// TbsDataSkinTreeView
#define BS_DATA_SKIN_TREE_VIEW_KEYS(F, K) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, BGColor, 0) \
    F(R, ExpandImageRect, {}) \
    F(R, NoExpandImageRect, {})

// TbsDataSkinBevel
#define BS_DATA_SKIN_BEVEL_KEYS(F, K) \
    F(C, LightColor, 0) \
    F(C, DarkColor, 0)

// TbsDataSkinSlider
#define BS_DATA_SKIN_SLIDER_KEYS(F, K) \
    F(C, BGColor, 0) \
    F(R, HRulerRect, {}) \
    F(R, HThumbRect, {}) \
    F(R, VRulerRect, {}) \
    F(R, VThumbRect, {}) \
    F(I, EdgeSize, 0) \
    F(C, PointsColor, 0)

// TbsDataSkinListView
#define BS_DATA_SKIN_LIST_VIEW_KEYS(F, K) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, BGColor, 0)

// TbsDataSkinRichEdit
#define BS_DATA_SKIN_RICH_EDIT_KEYS(F, K) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, BGColor, 0)

// The common base through which descriptors are owned, loaded and told apart. It holds only what
// applies to every element; a caller finds the concrete class first and then reads its fields.
// Fonts, for example, are listed separately in each class that has them, so there is no shared
// base to read a FontName from. The virtual methods also make typeid report the real class, which
// SkinControlTypeWord depends on. The class can be created by itself, but no type word stands for
// it.
class TbsDataSkinControl {
public:
    // Only stores the section name; nothing is read until LoadFromIni is called. The constructor
    // is explicit so that a string is not silently turned into a descriptor.
    explicit TbsDataSkinControl(std::string sectionName) : SectionName(std::move(sectionName)) {}
    // Must be virtual: CreateSkinControl returns derived objects as pointers to this class, and
    // deleting them through it would otherwise be undefined behaviour and could leave the strings
    // of the derived part, such as FontName, unreleased.
    virtual ~TbsDataSkinControl() = default;
    // Copying through a reference to this class keeps the root's fields only, so a full copy has
    // to be made with the concrete type. As the destructor and the copy operations are declared
    // here, the class gets no move operations of its own: std::move on a plain TbsDataSkinControl
    // still copies.
    TbsDataSkinControl(const TbsDataSkinControl&) = default;
    // Assigning through references to this class replaces the root's fields and leaves the derived
    // ones as they were, which mixes two elements in one object. The section name is assigned too,
    // so the target afterwards loads from and saves to the section of the source.
    TbsDataSkinControl& operator=(const TbsDataSkinControl&) = default;

    // Ties the object to its ini section for reading and for writing. It is no key itself and is
    // not stored inside the section. Changing it redirects later calls: a descriptor loaded as "a"
    // and renamed to "b" erases and rewrites section "b" when saved, and leaves section "a" alone.
    std::string SectionName;
    // Expands the root's list into the public fields PictureIndex, MaskPictureIndex and SkinRect.
    // LoadFromIni and SaveToIni expand the same list, so the three cannot drift apart. Both macros
    // must be passed even though this list has no K line, because every list takes the two
    // parameters. The picture indexes default to -1, which is no position in a list counted from
    // 0, so a missing key cannot be mistaken for the first picture.
    BS_DATA_SKIN_CONTROL_KEYS(BS_FIELD, BS_FIELD_K)

    // Reads the section named SectionName; a missing section or key gives
    // the defaults; a bad point or rectangle raises EConvertError.
    virtual void LoadFromIni(const TCustomIniFile& ini);
    // Erases the section and writes every key (nothing in the program calls it).
    virtual void SaveToIni(TCustomIniFile& ini);
};

// A base must be declared before its derived classes: button before menu button, edit before memo,
// list box before check list box. A dynamic_cast to such a base also accepts the derived class, so
// test for the derived one first. Classes placed directly on the root lack the frame fields of
// TbsDataSkinCustomControl; the tab control lists corner points and a client rectangle of its own,
// which code working through the frame base does not reach. A derived list should not repeat a
// field of its bases, as the new field would hide the old one.
BS_DESCRIPTOR_CLASS(TbsDataSkinCustomControl, TbsDataSkinControl, BS_DATA_SKIN_CUSTOM_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinPanelControl, TbsDataSkinCustomControl, BS_DATA_SKIN_PANEL_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinExPanelControl, TbsDataSkinCustomControl, BS_DATA_SKIN_EX_PANEL_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinButtonControl, TbsDataSkinCustomControl, BS_DATA_SKIN_BUTTON_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinMenuButtonControl, TbsDataSkinButtonControl, BS_DATA_SKIN_MENU_BUTTON_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinCheckRadioControl, TbsDataSkinCustomControl, BS_DATA_SKIN_CHECK_RADIO_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinGaugeControl, TbsDataSkinCustomControl, BS_DATA_SKIN_GAUGE_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinSplitterControl, TbsDataSkinCustomControl, BS_DATA_SKIN_SPLITTER_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinTrackBarControl, TbsDataSkinCustomControl, BS_DATA_SKIN_TRACK_BAR_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinLabelControl, TbsDataSkinCustomControl, BS_DATA_SKIN_LABEL_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinStdLabelControl, TbsDataSkinControl, BS_DATA_SKIN_STD_LABEL_CONTROL_KEYS)
// An up-down element never has a 9-part frame: its corner points and client
// rectangle are emptied after reading and before writing.
BS_DESCRIPTOR_CLASS(TbsDataSkinUpDownControl, TbsDataSkinCustomControl, BS_DATA_SKIN_UP_DOWN_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinGridControl, TbsDataSkinControl, BS_DATA_SKIN_GRID_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinTabControl, TbsDataSkinControl, BS_DATA_SKIN_TAB_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinMainMenuBar, TbsDataSkinControl, BS_DATA_SKIN_MAIN_MENU_BAR_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinControlBar, TbsDataSkinCustomControl, BS_DATA_SKIN_CONTROL_BAR_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinAppMenu, TbsDataSkinCustomControl, BS_DATA_SKIN_APP_MENU_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinEditControl, TbsDataSkinCustomControl, BS_DATA_SKIN_EDIT_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinMemoControl, TbsDataSkinEditControl, BS_DATA_SKIN_MEMO_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinListBox, TbsDataSkinCustomControl, BS_DATA_SKIN_LIST_BOX_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinCheckListBox, TbsDataSkinListBox, BS_DATA_SKIN_CHECK_LIST_BOX_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinComboBox, TbsDataSkinCustomControl, BS_DATA_SKIN_COMBO_BOX_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinScrollBarControl, TbsDataSkinCustomControl, BS_DATA_SKIN_SCROLL_BAR_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinSpinEditControl, TbsDataSkinCustomControl, BS_DATA_SKIN_SPIN_EDIT_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinScrollBoxControl, TbsDataSkinCustomControl, BS_DATA_SKIN_SCROLL_BOX_CONTROL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinTreeView, TbsDataSkinControl, BS_DATA_SKIN_TREE_VIEW_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinBevel, TbsDataSkinControl, BS_DATA_SKIN_BEVEL_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinSlider, TbsDataSkinControl, BS_DATA_SKIN_SLIDER_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinListView, TbsDataSkinControl, BS_DATA_SKIN_LIST_VIEW_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinRichEdit, TbsDataSkinControl, BS_DATA_SKIN_RICH_EDIT_KEYS)

// The descriptor of a SKINCONTROLS type word (exact, case-sensitive), or
// nullptr for a word that names no class.
std::unique_ptr<TbsDataSkinControl> CreateSkinControl(std::string_view typeWord, std::string sectionName);
// The type word of a descriptor's class ("" for the root and the frame base).
std::string_view SkinControlTypeWord(const TbsDataSkinControl& control);
