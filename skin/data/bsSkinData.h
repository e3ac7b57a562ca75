#pragma once
// The skin model: one loaded skin (form pictures, the numbered picture list,
// the form frame geometry, the fixed descriptors and one descriptor per named
// element) and the announcement of skin changes to every open form.
//
// A load runs: Empty and Loading set, BSM_BEFORECHANGESKINDATA (receivers
// still see the old skin), the stored skin read into a new model, the new
// model put in place, Empty cleared, OnLoadData, BSM_CHANGESKINDATA, Loading
// cleared, BSM_AFTERCHANGESKINDATA.
//
// A skin that cannot be read (damaged zlib data or picture, a payload version
// above 3, a bad point or rectangle) never leaves half a skin behind nor the
// receivers waiting: the previous skin stays in place with its Empty state,
// the reason is logged and kept in LastError, and the receivers get
// BSM_CHANGESKINDATA and BSM_AFTERCHANGESKINDATA as after a load, so that
// what they dropped on BSM_BEFORECHANGESKINDATA is bound again. OnLoadData
// fires only for a skin actually read.
//
// A load or clear asked for while a load is running (from a receiver of its
// messages) is refused and logged. The model must not be destroyed from a
// receiver; if it is, the broadcast stops without touching it again.
//
// Receivers: until the framework's forms exist, the forms are the entries
// of TbsSkinReceivers, in registration order, each with a window handle and a
// synchronous message entry.

#include "platform/components/Object.h"
#include "platform/components/Strings.h"
#include "platform/win/Types.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsDataSkinObject.h"
#include "skin/data/bsSkinMessages.h"
#include "skin/data/bsSkinPicture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TbsCompressedStoredSkin;
class TbsCompressedSkinList;
class TbsResourceStrData;

// The BSM_* messages and their answers: bsSkinMessages.h.

// A form as the skin broadcast sees it.
class IbsSkinMessageReceiver {
public:
    virtual ~IbsSkinMessageReceiver() = default;
    virtual std::string ReceiverClassName() const = 0;
    // The form's window handle, made when the form has none yet.
    virtual win::HWND ReceiverHandle() = 0;
    // Handles one skin message before returning.
    virtual void ReceiveSkinMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) = 0;
};

// The application's forms in registration order.
class TbsSkinReceivers {
public:
    static void Register(IbsSkinMessageReceiver* receiver);
    static void Unregister(IbsSkinMessageReceiver* receiver);
    static std::vector<IbsSkinMessageReceiver*> List();
    // Delivers to the receiver when it is still registered with that window.
    static void Send(IbsSkinMessageReceiver* receiver, win::HWND handle, win::UINT msg, win::WPARAM wParam,
                     win::LPARAM lParam);
};

// The FORMINFO keys in reading order; the mask completion runs between the
// two parts.
#define BS_FORM_INFO_KEYS_1(F, K) \
    F(P, LeftTopPoint, {}) \
    F(P, RightTopPoint, {}) \
    F(P, LeftBottomPoint, {}) \
    F(P, RightBottomPoint, {}) \
    F(R, ClientRect, {}) \
    F(I, BGPictureIndex, -1) \
    F(I, MDIBGPictureIndex, -1) \
    F(B, LeftStretch, false) \
    F(B, RightStretch, false) \
    F(B, TopStretch, false) \
    F(B, BottomStretch, false) \
    F(B, StretchEffect, false) \
    F(ST, StretchType, stFull) \
    F(B, MDIBGStretchEffect, false) \
    F(ST, MDIBGStretchType, stFull) \
    F(R, MaskRectArea, {}) \
    F(P, HitTestLeftTopPoint, {}) \
    F(P, HitTestRightTopPoint, {}) \
    F(P, HitTestLeftBottomPoint, {}) \
    F(P, HitTestRightBottomPoint, {})

#define BS_FORM_INFO_KEYS_2(F, K) \
    F(R, ButtonsRect, {}) \
    F(R, CaptionRect, {}) \
    F(I, ButtonsOffset, 0) \
    F(B, ButtonsInLeft, false) \
    F(B, MainMenuPopupUp, false) \
    F(I, BorderWidth, 0) \
    F(I, FormMinWidth, 0) \
    F(I, FormMinHeight, 0) \
    F(B, MDITabsTransparent, false) \
    F(B, MainMenuBarTransparent, false) \
    K(B, AutoRenderingInActiveImage, "autorenderinginactiveimage", false) \
    F(IE, InActiveEffect, ieBrightness)

// Everything one load reads. Kept apart from the component so that a load is
// read in full before it replaces the skin in place.
class TbsSkinModel {
public:
    TbsSkinModel() = default;
    TbsSkinModel(TbsSkinModel&&) = default;
    TbsSkinModel& operator=(TbsSkinModel&&) = default;

    std::vector<std::unique_ptr<TbsDataSkinObject>> ObjectList;
    std::vector<std::unique_ptr<TbsDataSkinControl>> ControlList;
    std::vector<TbsSkinPicture> ActivePictures;
    TStringList ActivePictureNames;

    TbsSkinPicture Picture;
    TbsSkinPicture InactivePicture;
    TbsSkinPicture MaskPicture;
    std::string PictureName;
    std::string InactivePictureName;
    std::string MaskPictureName;

    std::string SkinName;
    std::string SkinAuthor;
    std::string AuthorEmail;
    std::string AuthorURL;
    std::string SkinComments;

    TbsDataSkinPopupWindow PopupWindow;
    TbsDataSkinLayerFrame LayerFrame;
    TbsDataSkinHintWindow HintWindow;
    TbsSkinColors SkinColors;

    BS_FORM_INFO_KEYS_1(BS_FIELD, BS_FIELD_K)
    BS_FORM_INFO_KEYS_2(BS_FIELD, BS_FIELD_K)

    // Position in ControlList / ObjectList of the first descriptor whose
    // SectionName is exactly name (letter case counts), or -1.
    int32_t IndexOfControl(std::string_view name) const;
    int32_t IndexOfObject(std::string_view name) const;
    // Entry index of ActivePictures, nullptr outside the list.
    const TbsSkinPicture* GetActivePicture(int32_t index) const;

protected:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using NameIndex = std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>>;
    void RebuildIndexes();

    NameIndex controlIndex_;
    NameIndex objectIndex_;

    friend class TbsSkinData;
};

class TbsSkinData : public TObject, public TbsSkinModel {
public:
    // ownerForm: the form that owns the component, or nullptr.
    explicit TbsSkinData(IbsSkinMessageReceiver* ownerForm = nullptr);
    ~TbsSkinData() override;
    TbsSkinData(const TbsSkinData&) = delete;
    TbsSkinData& operator=(const TbsSkinData&) = delete;

    // Switches only stored here; windows and controls read them.
    bool DlgTreeViewDrawSkin = true;
    std::string DlgTreeViewItemSkinDataName = "listbox";
    bool DlgListViewDrawSkin = true;
    std::string DlgListViewItemSkinDataName = "listbox";
    bool AnimationForAllWindows = false;
    bool EnableSkinEffects = true;
    bool ShowButtonGlowFrames = true;
    bool ShowCaptionButtonGlowFrames = true;

    bool GetSkinnableForm() const { return skinnableForm_; }
    void SetSkinnableForm(bool value);
    bool GetShowLayeredBorders() const { return showLayeredBorders_; }
    void SetShowLayeredBorders(bool value);
    bool GetAeroBlurEnabled() const { return aeroBlurEnabled_; }
    void SetAeroBlurEnabled(bool value);

    TbsCompressedStoredSkin* GetCompressedStoredSkin() const { return compressedStoredSkin_; }
    // Stores the reference and loads it (also when it is the same one again).
    void SetCompressedStoredSkin(TbsCompressedStoredSkin* value);
    TbsResourceStrData* GetResourceStrData() const { return resourceStrData_; }
    void SetResourceStrData(TbsResourceStrData* value);
    TbsCompressedSkinList* GetSkinList() const { return skinList_; }
    void SetSkinList(TbsCompressedSkinList* value);
    int32_t GetSkinIndex() const { return skinIndex_; }
    void SetSkinIndex(int32_t value);

    TNotifyEvent OnLoadData;

    bool Empty = true;
    bool Loading = false;
    // Why the last load failed ("" after a good one).
    std::string LastError;

    // Loads the stored skin. An empty stored skin changes nothing and sends
    // nothing. False when the skin could not be read or a load is running.
    bool LoadStoredSkin(TbsCompressedStoredSkin& storedSkin);
    // The slow part of a load (inflating, decoding the pictures, reading the
    // ini). It touches nothing but its arguments, so it may run ahead on any
    // thread; LoadStoredSkin then takes what it read.
    struct TbsReadAhead {
        TbsSkinModel Model;
        std::string Error; // "" when the skin was read
    };
    static TbsReadAhead ReadStoredSkin(TbsCompressedStoredSkin& storedSkin);
    // As above, with the skin read ahead from a stored skin of the same data.
    bool LoadStoredSkin(TbsCompressedStoredSkin& storedSkin, TbsReadAhead&& readAhead);
    void ClearSkin();
    void ClearDescriptors();
    void SendSkinDataMessage(win::UINT msg);
    // A component this one refers to is going away.
    void Notification(TObject* component);
    // Expires when the model is destroyed: controls holding the model are
    // owned elsewhere and read it as nil from then on.
    std::weak_ptr<bool> LifeToken() const { return alive_; }

    // Moves on at every load and clear: what was built from the model
    // before is stale once it differs. Code that edits the loaded model in
    // place calls Touch.
    uint32_t Generation() const { return generation_; }
    void Touch() { ++generation_; }

    // The sender's identity in wParam of every skin message.
    win::WPARAM MessageParam() const { return messageParam_; }

    // "name:type" at the first ":"; no ":" gives two empty texts.
    static void SplitNameAndType(std::string_view text, std::string& name, std::string& type);

    // Where load failures are written (standard error when not set).
    static std::function<void(const std::string&)> LogHandler;

private:
    static void ReadSkin(TbsCompressedStoredSkin& storedSkin, TbsSkinModel& model);
    bool LoadStoredSkin(TbsCompressedStoredSkin& storedSkin, TbsReadAhead* readAhead);
    static void LoadFormInfo(const TCustomIniFile& ini, TbsSkinModel& model);
    static void LoadObjects(const TCustomIniFile& ini, TbsSkinModel& model);
    static void LoadControls(const TCustomIniFile& ini, TbsSkinModel& model);
    void Fail(std::string reason);

    IbsSkinMessageReceiver* ownerForm_;
    bool skinnableForm_ = true;
    bool showLayeredBorders_ = true;
    bool aeroBlurEnabled_ = true;
    TbsCompressedStoredSkin* compressedStoredSkin_ = nullptr;
    TbsResourceStrData* resourceStrData_ = nullptr;
    TbsCompressedSkinList* skinList_ = nullptr;
    int32_t skinIndex_ = 0;
    uint32_t generation_ = 0;
    win::WPARAM messageParam_;
    bool busy_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
