/*
 * Builds the small audio panel with its two popup menus and connects it to the sound mixer through
 * one TAudioSet. The constructor creates the controls, hooks their events, then creates the
 * TAudioSet and copies the mixer's volumes and recording sources into the sliders and the menu.
 * From then on clicks and slider moves go to the mixer, and some menu marks are read back when the
 * audio menu opens. The handlers use the TAudioSet without a test, so those that need it must not
 * run before it exists. Microphone requests leave through OnMicRequest instead.
 */
#include "Client/ClientUI/av/ControlFrame.h"

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/av/AVDialogs.h"
#include "Client/ClientUI/av/AudioSet.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/controls/bsSkinTrackBar.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsSkinMenus.h"

namespace {

// The destination kind that TAudioSet::DestinationOf maps to the recording line.
constexpr uint8_t kRecordLine = 5;

// F becomes the owner and frees the button; parent is the control it is drawn on.
TbsSkinButton* Button(TframeControl* F, TWinControl* parent, const char* name, int x, int y, int w, int h,
                      const char* caption, const char* skin)
{
    auto* b = new TbsSkinButton(F);
    b->SetName(name);
    b->SetParent(parent);
    b->SetBounds(x, y, w, h);
    b->SetSkinDataName(skin);
    b->SetSkinData(ModuleSkin1());
    b->SetCaption(caption);
    UseDialogFont(b);
    return b;
}

TbsSkinSpeedButton* MuteButton(TframeControl* F, TWinControl* parent, const char* name, int x, const char* skin)
{
    auto* b = new TbsSkinSpeedButton(F);
    b->SetName(name);
    b->SetParent(parent);
    b->SetBounds(x, 63, 18, 18);
    b->SkinDataName = skin;
    b->SetSkinData(ModuleSkin1());
    // Lets the button hold its pressed state, which the click handlers read with GetDown as the
    // wanted mute state.
    b->SetCheckedMode(true);
    return b;
}

TbsSkinTrackBar* VolumeBar(TframeControl* F, TWinControl* parent, const char* name, int x)
{
    auto* t = new TbsSkinTrackBar(F);
    t->SetName(name);
    t->SetParent(parent);
    t->SetBounds(x, 62, 61, 20);
    t->SetSkinDataName("htrackbar");
    t->SetSkinData(ModuleSkin1());
    // The same range as a mixer volume, so positions go to the mixer and come back without
    // scaling.
    t->SetMinValue(0);
    t->SetMaxValue(65535);
    // A starting position: no OnChange is hooked yet, so it does not reach the mixer, and the
    // constructor later sets the level found there.
    t->SetValue(50);
    return t;
}

TMenuItem* Item(TComponent* owner, TMenuItem* parent, const char* name, const char* caption)
{
    auto* i = new TMenuItem(owner);
    i->SetName(name);
    i->Caption = caption;
    parent->Add(i);
    return i;
}

// GetCursorPos gives screen coordinates, which is what Popup takes, so no conversion from the
// frame is needed.
void PopupAtCursor(TPopupMenu* menu)
{
    win::POINT p{};
    win::GetCursorPos(&p);
    menu->Popup(p.x, p.y);
}

} // namespace

TframeControl::TframeControl(TComponent* AOwner) : TFrame(AOwner)
{
    SetBounds(0, 0, 187, 85);
    Font()->SetName("宋体");
    Font()->SetSize(9);
    bsSkinPanel1 = new TbsSkinPanel(this);
    bsSkinPanel1->SetName("bsSkinPanel1");
    bsSkinPanel1->SetParent(this);
    bsSkinPanel1->SetSkinDataName("panel_room_left_bottom");
    bsSkinPanel1->SetSkinData(ModuleSkin1());
    bsSkinPanel1->SetCaption("");
    bsSkinPanel1->SetAlign(TAlign::alClient);
    TWinControl* P = bsSkinPanel1;

    btnAudioset = Button(this, P, "btnAudioset", 5, 5, 58, 23, "音频设置", "button");
    btnVideoSet = Button(this, P, "btnVideoSet", 5, 35, 58, 23, "视频设置", "button");
    btnAddMic = Button(this, P, "btnAddMic", 64, 3, 59, 57, "", "toolbutton_control_tool5");
    btnPersonMicmanager = Button(this, P, "btnPersonMicmanager", 124, 5, 58, 23, "私麦管理", "button");
    btnRoomManager = Button(this, P, "btnRoomManager", 124, 35, 58, 23, "房主管理", "button");
    // Keeps the two right-hand buttons at the right edge when the frame gets wider.
    for (TbsSkinButton* b : {btnPersonMicmanager, btnRoomManager})
        b->SetAnchors(TAnchors(akTop | akRight));
    btnAddMic->OnClick = [this](TObject*) { btnAddMicClick(); };
    btnAudioset->OnClick = [this](TObject*) { btnAudiosetClick(); };

    btnVolumeSend = MuteButton(this, P, "btnVolumeSend", 10, "button_volumesend");
    trdVolumeSend = VolumeBar(this, P, "trdVolumeSend", 31);
    btnVolumeRece = MuteButton(this, P, "btnVolumeRece", 103, "button_volumerece");
    btnVolumeRece->Tag = 1;
    trdVolumeRece = VolumeBar(this, P, "trdVolumeRece", 123);
    btnVolumeSend->Hint = "麦克风静音";
    btnVolumeRece->Hint = "扬声器静音";
    btnVolumeSend->ShowHint = btnVolumeRece->ShowHint = true;
    btnVolumeSend->OnClick = [this](TObject*) { btnVolumeSendClick(); };
    btnVolumeRece->OnClick = [this](TObject*) { btnVolumeReceClick(); };
    // From here on a slider change calls into audioSet_, which is created further down. Setting a
    // slider value in between would go through a null pointer.
    trdVolumeSend->OnChange = [this](TObject*) { sldVolumeSendChange(); };
    trdVolumeRece->OnChange = [this](TObject*) { sldVolumeReceChange(); };
    // The skin gives these buttons faces only: a picture says what each is for.
    if (gResModule) {
        // The buttons get plain pointers to these lists, so the frame has to hold them as members.
        micImages_ = std::make_unique<TbsImageListRef>(gResModule->imgLstMicro);
        controlImages_ = std::make_unique<TbsImageListRef>(gResModule->imgLstControl);
        btnAddMic->ImageList = micImages_.get();
        btnAddMic->SetImageIndex(1);
        btnVolumeSend->ImageList = micImages_.get();
        btnVolumeSend->SetImageIndex(0);
        btnVolumeRece->ImageList = controlImages_.get();
        btnVolumeRece->SetImageIndex(3);
    }

    bsSkinPopupMenu1 = new TbsSkinPopupMenu(this);
    bsSkinPopupMenu1->SetName("bsSkinPopupMenu1");
    bsSkinPopupMenu1->SkinData = ModuleSkin1();
    if (gResModule)
        bsSkinPopupMenu1->SetImages(gResModule->imgLstMicro);
    // One row describes one menu item: item points at the member that receives it, kind is the
    // number handed to OnMicRequest, and image -1 means no picture. Kind and image number differ:
    // the first entry has image 0 and kind 1.
    struct Entry {
        TMenuItem** item;
        const char* name;
        const char* caption;
        int image;
        int16_t kind;
    };
    const Entry entries[] = {{&N1, "N1", "公麦", 0, 1},
                             {&N2, "N2", "私麦(所有人可连)", 1, 2},
                             {&VIP1, "VIP1", "私麦(VIP可连)", 2, 3},
                             {&N3, "N3", "私麦(需我同意可连)", 3, 4},
                             {&N4, "N4", "下麦", -1, 0}};
    for (const Entry& e : entries) {
        TMenuItem* item = Item(bsSkinPopupMenu1, bsSkinPopupMenu1->Items(), e.name, e.caption);
        item->ImageIndex = e.image;
        // Copied out because the handler outlives both e and the local table; a reference to
        // either would dangle. OnMicRequest is tested at the click, so it can be assigned after
        // construction.
        const int16_t kind = e.kind;
        item->OnClick = [this, kind](TObject*) {
            if (OnMicRequest)
                OnMicRequest(kind);
        };
        *e.item = item;
    }

    popAudioSet = new TbsSkinPopupMenu(this);
    popAudioSet->SetName("popAudioSet");
    popAudioSet->SkinData = ModuleSkin1();
    TMenuItem* root = popAudioSet->Items();
    NMisuc = Item(popAudioSet, root, "NMisuc", "放歌");
    NKalaOK = Item(popAudioSet, root, "NKalaOK", "卡拉OK");
    NSpeak = Item(popAudioSet, root, "NSpeak", "语音");
    // Radio items of one group uncheck each other, so a mode handler needs to check just its own
    // item.
    for (TMenuItem* m : {NMisuc, NKalaOK, NSpeak})
        m->RadioItem = true;
    // Sets the mark alone; the mixer changes mode when one of the items is clicked.
    NMisuc->SetChecked(true);
    // A caption of "-" makes a separator line.
    Item(popAudioSet, root, "N5", "-");
    NMicPhoneIncrease = Item(popAudioSet, root, "NMicPhoneIncrease", "麦克加强");
    NSelectSourceLine = Item(popAudioSet, root, "NSelectSourceLine", "音源");
    NMisuc->OnClick = [this](TObject*) { NMisucClick(); };
    NKalaOK->OnClick = [this](TObject*) { NKalaOKClick(); };
    NSpeak->OnClick = [this](TObject*) { NSpeakClick(); };
    NMicPhoneIncrease->OnClick = [this](TObject*) { NMicPhoneIncreaseClick(); };
    popAudioSet->OnPopup = [this](TObject*) { popAudioSetPopup(); };

    // The sliders show the mixer as it is; each assignment that moves a
    // slider also writes its value back (equal channels, both microphones).
    audioSet_ = std::make_unique<TAudioSet>();
    trdVolumeRece->SetValue(int32_t(audioSet_->GetVolume(0)));
    // Both levels are read before the send slider moves, because a move writes to both
    // microphones. With 20000 heard and 40000 recorded, the slider goes to 20000 and sets both to
    // that; the saved 40000 then raises both, so the louder level wins.
    const uint32_t recorded = audioSet_->GetVolume(1);
    const uint32_t heard = audioSet_->GetVolume(2);
    trdVolumeSend->SetValue(int32_t(heard));
    if (uint32_t(trdVolumeSend->GetValue()) < recorded)
        trdVolumeSend->SetValue(int32_t(recorded));

    TStringList sources;
    audioSet_->ListSources(kRecordLine, sources);
    // The menu position equals the source index. popAudioSetPopup and SourceItemClick rely on
    // this, so items must not be inserted between or sorted.
    for (int i = 0; i < sources.Count(); ++i) {
        auto* item = new TMenuItem(popAudioSet);
        item->Caption = sources.Strings(i);
        item->SetChecked(!audioSet_->IsSourceOff(kRecordLine, uint32_t(i)));
        item->OnClick = [this](TObject* s) { SourceItemClick(static_cast<TMenuItem*>(s)); };
        NSelectSourceLine->Add(item);
    }
}

// Defined here, where TAudioSet and TbsImageListRef are complete types, as the unique_ptr members
// need for destroying them.
TframeControl::~TframeControl() = default;

void TframeControl::btnAddMicClick() { PopupAtCursor(bsSkinPopupMenu1); }

void TframeControl::btnAudiosetClick() { PopupAtCursor(popAudioSet); }

// Reads the boost and source marks from the mixer whenever the menu opens, so a mode switch or a
// change made by another program shows up. The three mode marks are not read back.
void TframeControl::popAudioSetPopup()
{
    NMicPhoneIncrease->SetChecked(audioSet_->GetMicBoost());
    for (int i = 0; i < NSelectSourceLine->Count(); ++i)
        NSelectSourceLine->Items(i)->SetChecked(!audioSet_->IsSourceOff(kRecordLine, uint32_t(i)));
}

// The mark tells which mode was chosen last, not a state found in the mixer; the same goes for the
// other two modes.
void TframeControl::NMisucClick()
{
    NMisuc->SetChecked(true);
    audioSet_->SetMusicMode();
}

void TframeControl::NKalaOKClick()
{
    NKalaOK->SetChecked(true);
    audioSet_->SetKaraokeMode();
}

void TframeControl::NSpeakClick()
{
    NSpeak->SetChecked(true);
    audioSet_->SetSpeechMode();
}

// The check marks follow at the next popup, read back from the mixer.
void TframeControl::NMicPhoneIncreaseClick() { audioSet_->SetMicBoost(!NMicPhoneIncrease->GetChecked()); }

// The mark still shows the state from before the click: a checked source counts as on, so passing
// the mark as AOff asks for the opposite state.
void TframeControl::SourceItemClick(TMenuItem* AItem)
{
    const int index = NSelectSourceLine->IndexOf(AItem);
    if (index >= 0)
        audioSet_->SwitchSourceByIndex(kRecordLine, uint32_t(index), AItem->GetChecked());
}

// One slider drives both the recorded and the heard microphone, so they get the same level.
// Without a recorded microphone volume, kind 1 acts on the recording line's own volume.
void TframeControl::sldVolumeSendChange()
{
    audioSet_->SetVolume(1, trdVolumeSend->GetValue());
    audioSet_->SetVolume(2, trdVolumeSend->GetValue());
}

void TframeControl::sldVolumeReceChange() { audioSet_->SetVolume(0, trdVolumeRece->GetValue()); }

// The microphone is switched in two places, under the recording line and under the speaker line,
// since it can reach others and the own speakers separately.
void TframeControl::btnVolumeSendClick()
{
    const bool mute = btnVolumeSend->GetDown();
    audioSet_->SetMute(1, mute);
    audioSet_->SetMute(2, mute);
}

// Kind 0 uses the speaker line's own mute, so the volume setting is left alone and is still there
// after unmuting.
void TframeControl::btnVolumeReceClick() { audioSet_->SetMute(0, btnVolumeRece->GetDown()); }
