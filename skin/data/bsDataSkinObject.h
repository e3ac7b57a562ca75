/*
 * Declares the skin descriptors from macro key lists, each handed the macro that decides what an
 * entry turns into: a field in the class body, a read or a write in the methods. A new entry
 * therefore adds a field and its loading together. The frame and menu objects form a class tree
 * with virtual load and save, and CreateSkinObject builds them from a type word. The fixed
 * descriptors stand outside that tree and name their section in the class itself.
 */
#pragma once
// Object descriptors (one per "name:type" entry of SKINOBJECTS: the pieces of
// a skinned window frame and of the skinned menus) and the four fixed
// descriptors a skin has once (popup window, layer frame, hint window, skin
// colours). Keys are listed once per class (see bsSkinFields.h); a class
// reads its base's keys first.

#include "skin/data/bsSkinFields.h"

#include <memory>
#include <string>
#include <string_view>

// F takes a kind, the field name and a default; K takes the key text as well, for a key spelt
// differently from what the field name suggests. Every line but the last must end in a backslash.
// A // comment inside the list would swallow the entries after it, because lines are joined before
// comments are removed.
#define BS_DATA_SKIN_OBJECT_KEYS(F, K) \
    F(T, Hint, "") \
    F(I, ActivePictureIndex, -1) \
    F(I, ActiveMaskPictureIndex, -1) \
    F(B, SkinRectInAPicture, false) \
    F(R, SkinRect, {}) \
    F(R, ActiveSkinRect, {}) \
    F(R, InActiveSkinRect, {}) \
    F(B, Morphing, false) \
    F(MK, MorphKind, mkDefault) \
    F(I, GlowLayerPictureIndex, -1) \
    F(I, GlowLayerMaskPictureIndex, -1) \
    F(I, GlowLayerOffsetX, 0) \
    F(I, GlowLayerOffsetY, 0) \
    F(I, GlowLayerAlphaBlendValue, 255)

// A free frame object reads nothing but its picture rectangle.
#define BS_DATA_USER_OBJECT_KEYS(F, K) \
    F(R, SkinRect, {})

// TbsDataSkinButton
#define BS_DATA_SKIN_BUTTON_KEYS(F, K) \
    F(R, DownRect, {}) \
    K(R, DisableSkinRect, "disableskinrsect", {}) \
    F(I, AlphaMaskPictureIndex, -1) \
    F(I, AlphaMaskActivePictureIndex, -1) \
    F(I, AlphaMaskInActivePictureIndex, -1)

// TbsDataSkinStdButton
#define BS_DATA_SKIN_STD_BUTTON_KEYS(F, K) \
    F(CMD, Command, cmDefault) \
    F(R, RestoreRect, {}) \
    F(R, RestoreActiveRect, {}) \
    F(R, RestoreDownRect, {}) \
    F(R, RestoreInActiveRect, {}) \
    F(T, RestoreHint, "")

// TbsDataSkinAnimate
#define BS_DATA_SKIN_ANIMATE_KEYS(F, K) \
    F(I, CountFrames, 1) \
    F(B, Cycle, false) \
    F(B, ButtonStyle, false) \
    F(I, TimerInterval, 50) \
    F(CMD, Command, cmDefault) \
    F(R, DownSkinRect, {}) \
    F(R, RestoreRect, {}) \
    F(R, RestoreActiveRect, {}) \
    F(R, RestoreDownRect, {}) \
    F(R, RestoreInActiveRect, {}) \
    F(T, RestoreHint, "")

// TbsDataSkinMenuItem
#define BS_DATA_SKIN_MENU_ITEM_KEYS(F, K) \
    F(I, ItemLeftOffset, 0) \
    F(I, ItemRightOffset, 0) \
    F(R, DividerRect, {}) \
    F(I, DividerLeftOffset, 0) \
    F(I, DividerRightOffset, 0) \
    F(R, TextRect, {}) \
    F(R, ImageRect, {}) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, ActiveFontColor, 0) \
    F(C, UnEnabledFontColor, 0) \
    F(B, StretchEffect, false) \
    F(B, InActiveStretchEffect, false) \
    F(B, DividerStretchEffect, false) \
    F(R, AnimateSkinRect, {}) \
    F(I, FrameCount, 0) \
    F(I, AnimateInterval, 25) \
    F(B, InActiveAnimation, false) \
    F(B, UseImageColor, false) \
    F(C, ImageColor, 0) \
    F(C, ActiveImageColor, 0) \
    F(B, InActiveTransparent, false) \
    F(R, CheckImageRect, {}) \
    F(R, ActiveCheckImageRect, {}) \
    F(R, RadioImageRect, {}) \
    F(R, ActiveRadioImageRect, {}) \
    F(R, ArrowImageRect, {}) \
    F(R, ActiveArrowImageRect, {})

// TbsDataSkinMainMenuItem
#define BS_DATA_SKIN_MAIN_MENU_ITEM_KEYS(F, K) \
    F(I, ItemLeftOffset, 0) \
    F(I, ItemRightOffset, 0) \
    F(R, DownRect, {}) \
    F(R, TextRect, {}) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, ActiveFontColor, 0) \
    F(C, DownFontColor, 0) \
    K(C, UnEnabledFontColor, "unenabledfontColor", 0) \
    F(B, StretchEffect, false) \
    F(R, AnimateSkinRect, {}) \
    F(I, FrameCount, 0) \
    F(I, AnimateInterval, 25) \
    F(B, InActiveAnimation, false)

// TbsDataSkinCaption
#define BS_DATA_SKIN_CAPTION_KEYS(F, K) \
    F(R, TextRect, {}) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(C, ActiveFontColor, 0) \
    F(AL, Alignment, taCenter) \
    F(B, Light, false) \
    F(C, LightColor, 0) \
    F(C, ActiveLightColor, 0) \
    F(B, Shadow, false) \
    F(C, ShadowColor, 0) \
    F(C, ActiveShadowColor, 0) \
    F(R, FrameRect, {}) \
    F(R, ActiveFrameRect, {}) \
    F(R, FrameTextRect, {}) \
    F(I, FrameLeftOffset, 0) \
    F(I, FrameRightOffset, 0) \
    F(B, StretchEffect, false) \
    F(R, AnimateSkinRect, {}) \
    F(I, FrameCount, 0) \
    F(I, AnimateInterval, 25) \
    F(B, InActiveAnimation, false) \
    F(B, FullFrame, false) \
    F(B, VistaGlowEffect, false) \
    F(B, VistaGlowInActiveEffect, false) \
    F(B, GlowEffect, false) \
    F(B, GlowInActiveEffect, false) \
    F(I, GlowSize, 3) \
    F(C, GlowColor, 0) \
    F(C, GlowActiveColor, 0) \
    F(I, GlowOffset, 0) \
    F(B, ReflectionEffect, false) \
    K(C, ReflectionColor, "reflactioncolor", 0) \
    K(C, ReflectionActiveColor, "reflactionactivecolor", 0) \
    F(I, ReflectionOffset, 0) \
    F(R, DividerRect, {}) \
    F(R, InActiveDividerRect, {}) \
    F(B, DividerTransparent, false) \
    F(C, DividerTransparentColor, 0) \
    F(I, QuickButtonAlphaMaskPictureIndex, -1)

// TbsDataSkinPopupWindow
#define BS_DATA_SKIN_POPUP_WINDOW_KEYS(F, K) \
    F(I, WindowPictureIndex, -1) \
    F(I, MaskPictureIndex, -1) \
    F(P, LeftTopPoint, {}) \
    F(P, RightTopPoint, {}) \
    F(P, LeftBottomPoint, {}) \
    F(P, RightBottomPoint, {}) \
    F(R, ItemsRect, {}) \
    F(C, ScrollMarkerColor, 0) \
    F(C, ScrollMarkerActiveColor, 0) \
    F(B, LeftStretch, false) \
    F(B, RightStretch, false) \
    F(B, TopStretch, false) \
    F(B, BottomStretch, false) \
    F(B, StretchEffect, false) \
    F(ST, StretchType, stFull)

// TbsDataSkinLayerFrame
#define BS_DATA_SKIN_LAYER_FRAME_KEYS(F, K) \
    F(I, PictureIndex, -1) \
    F(I, MaskPictureIndex, -1) \
    F(I, InActivePictureIndex, -1) \
    F(I, InActiveMaskPictureIndex, -1) \
    F(P, LeftTopPoint, {}) \
    F(P, RightTopPoint, {}) \
    F(P, LeftBottomPoint, {}) \
    F(P, RightBottomPoint, {}) \
    F(R, ClientRect, {}) \
    F(I, AlphaBlendValue, 255) \
    F(I, InActiveAlphaBlendValue, 255) \
    F(R, BorderRect, {}) \
    F(B, HitTestEnable, false) \
    F(B, FullBorder, false) \
    F(I, HitTestSize, 0) \
    F(R, CaptionRect, {}) \
    F(P, HitTestLeftTopPoint, {}) \
    F(P, HitTestRightTopPoint, {}) \
    F(P, HitTestLeftBottomPoint, {}) \
    F(P, HitTestRightBottomPoint, {}) \
    F(R, ButtonsRect, {}) \
    F(R, SysMenuButtonRect, {}) \
    F(B, FullStretch, false) \
    F(I, RollUpFormHeight, 0) \
    F(I, ButtonsTopOffset, 0) \
    F(I, SysButtonTopOffset, 0) \
    F(I, BlurMaskPictureIndex, -1) \
    F(R, IntersectBlurMaskRect, {}) \
    F(R, ExcludeBlurMaskRect, {}) \
    F(I, LeftOffset, 0) \
    F(I, TopOffset, 0) \
    F(I, WidthOffset, 0) \
    F(I, HeightOffset, 0)

// TbsDataSkinHintWindow
#define BS_DATA_SKIN_HINT_WINDOW_KEYS(F, K) \
    F(I, WindowPictureIndex, -1) \
    F(I, MaskPictureIndex, -1) \
    F(P, LeftTopPoint, {}) \
    F(P, RightTopPoint, {}) \
    F(P, LeftBottomPoint, {}) \
    F(P, RightBottomPoint, {}) \
    F(R, ClientRect, {}) \
    F(T, FontName, "Arial") \
    F(I, FontHeight, 14) \
    F(FS, FontStyle, {}) \
    F(C, FontColor, 0) \
    F(B, LeftStretch, false) \
    F(B, RightStretch, false) \
    F(B, TopStretch, false) \
    F(B, BottomStretch, false) \
    F(B, StretchEffect, false) \
    F(ST, StretchType, stFull)

// Only F entries fit here, since SetDefaults passes one three-argument macro for both parameters.
// The defaults are calls, made each time SetDefaults expands the list. A colour added here also
// has to be added to the constructor of TbsSkinColors, which zeroes the fields by name.
#define BS_SKIN_COLORS_KEYS(F, K) \
    F(C, CBtnFace, SystemColor(15)) \
    F(C, CBtnText, SystemColor(18)) \
    F(C, CWindow, SystemColor(5)) \
    F(C, CWindowText, SystemColor(8)) \
    F(C, CHighlight, SystemColor(13)) \
    F(C, CHighlightText, SystemColor(14)) \
    F(C, CBtnHighlight, SystemColor(20)) \
    F(C, CBtnShadow, SystemColor(16))

// Root of the object tree: public data plus virtual load and save. An override that keeps the
// inherited keys calls the base method before handling its own, because the base erases the
// section on saving, and on loading it reads shared fields such as Hint that later steps use.
class TbsDataSkinObject {
public:
    explicit TbsDataSkinObject(std::string sectionName) : SectionName(std::move(sectionName)) {}
    // CreateSkinObject hands objects out as pointers to this class, and deleting a derived one
    // through such a pointer is undefined without a virtual destructor.
    virtual ~TbsDataSkinObject() = default;
    // With the copy operations declared, the compiler adds no move ones, so std::move on a
    // descriptor still copies. Copying into a plain TbsDataSkinObject keeps the base fields only
    // and drops those of the derived class.
    TbsDataSkinObject(const TbsDataSkinObject&) = default;
    TbsDataSkinObject& operator=(const TbsDataSkinObject&) = default;

    // The ini section this object loads from and saves to. It comes from the constructor and isn't
    // in the key list, so loading leaves it unchanged.
    std::string SectionName;
    BS_DATA_SKIN_OBJECT_KEYS(BS_FIELD, BS_FIELD_K)

    virtual void LoadFromIni(const TCustomIniFile& ini);
    // Erases the section and writes every key (nothing in the program calls it).
    virtual void SaveToIni(TCustomIniFile& ini);
};

class TbsDataUserObject : public TbsDataSkinObject {
public:
    using TbsDataSkinObject::TbsDataSkinObject;
    // Doesn't call the base version: a Hint or Morphing key in the section is ignored.
    void LoadFromIni(const TCustomIniFile& ini) override;
    // Erases the whole section and writes SkinRect back, so other keys that stood there are gone
    // afterwards.
    void SaveToIni(TCustomIniFile& ini) override;
};

// The arguments are the class, its base and its own keys. A base has to be declared first, and
// loading runs down the chain: for a TbsDataSkinStdButton the object keys, then the button keys,
// then its own.
BS_DESCRIPTOR_CLASS(TbsDataSkinButton, TbsDataSkinObject, BS_DATA_SKIN_BUTTON_KEYS)
// An empty RestoreHint of a maximise, minimise or roll-up button becomes "Restore".
BS_DESCRIPTOR_CLASS(TbsDataSkinStdButton, TbsDataSkinButton, BS_DATA_SKIN_STD_BUTTON_KEYS)
class TbsDataSkinMainMenuBarButton : public TbsDataSkinStdButton {
public:
    using TbsDataSkinStdButton::TbsDataSkinStdButton;
};
// Never morphs; RestoreHint as for the standard button.
BS_DESCRIPTOR_CLASS(TbsDataSkinAnimate, TbsDataSkinObject, BS_DATA_SKIN_ANIMATE_KEYS)
// Empty active check, radio and arrow images take the normal ones.
BS_DESCRIPTOR_CLASS(TbsDataSkinMenuItem, TbsDataSkinObject, BS_DATA_SKIN_MENU_ITEM_KEYS)
BS_DESCRIPTOR_CLASS(TbsDataSkinMainMenuItem, TbsDataSkinObject, BS_DATA_SKIN_MAIN_MENU_ITEM_KEYS)
class TbsDataSkinMainMenuBarItem : public TbsDataSkinMainMenuItem {
public:
    using TbsDataSkinMainMenuItem::TbsDataSkinMainMenuItem;
};
// ReflectionColor and ReflectionActiveColor are K entries whose key text is spelt differently from
// the field. That text is what the skin's section has to contain, so renaming a field must leave
// it alone.
BS_DESCRIPTOR_CLASS(TbsDataSkinCaption, TbsDataSkinObject, BS_DATA_SKIN_CAPTION_KEYS)

// The descriptor of a SKINOBJECTS type word (exact), or nullptr.
std::unique_ptr<TbsDataSkinObject> CreateSkinObject(std::string_view typeWord, std::string sectionName);
// Goes by the exact class, so TbsDataSkinMainMenuBarButton and TbsDataSkinMainMenuBarItem must
// stay classes of their own to get their words back, although they add no fields. The view points
// at literals, so it stays valid; it is empty for a class the table lacks.
std::string_view SkinObjectTypeWord(const TbsDataSkinObject& object);

// One section name per class takes the place of a per-object SectionName, and these classes have
// no type word, so CreateSkinObject doesn't make them.
BS_FIXED_CLASS(TbsDataSkinPopupWindow, "POPUPWINDOW", BS_DATA_SKIN_POPUP_WINDOW_KEYS)
BS_FIXED_CLASS(TbsDataSkinLayerFrame, "LAYERFRAME", BS_DATA_SKIN_LAYER_FRAME_KEYS)
BS_FIXED_CLASS(TbsDataSkinHintWindow, "HINTWINDOW", BS_DATA_SKIN_HINT_WINDOW_KEYS)

// The eight colours of the skin; all 0 until the first clear or load, the
// system colours when the skin has no SKINCOLORS.
class TbsSkinColors {
public:
    static constexpr std::string_view SectionName = "SKINCOLORS";
    BS_SKIN_COLORS_KEYS(BS_FIELD, BS_FIELD_K)

    TbsSkinColors() { CBtnFace = CBtnText = CWindow = CWindowText = CHighlight = CHighlightText = CBtnHighlight = CBtnShadow = 0; }
    void LoadFromIni(const TCustomIniFile& ini);
    // Overwrites every colour, loaded ones included, with the defaults as they are at the time of
    // the call.
    void SetDefaults();
};
