#pragma once
// The room-settings dialog "房间信息": a room owner or manager edits the
// room's information, rights, gift speed, dice permission, welcome text with
// its style, and three notices. It works on copies of the engine's records
// and hands the edited copies to OnSaveRoomInfo.

#include <functional>
#include <string>
#include <string_view>

#include "libs/sdk/ClientEngine.h"
#include "platform/components/Form.h"
#include "platform/components/Graphics.h"

class TLabel;
class TbsSkinButton;
class TbsSkinColorComboBox;
class TbsSkinComboBox;
class TbsSkinEdit;
class TbsSkinFontComboBox;
class TbsSkinForm;
class TbsSkinMemo;
class TbsSkinPageControl;
class TbsSkinTabSheet;

// The style kept after "{style}" in the welcome text.
// The welcome text keeps its look after this marker: at most this many
// characters of "font:<shape> <size>pt <name>;color:#RRGGBB".
inline constexpr const char* kWelcomeStyleMarker = "{style}";
inline constexpr size_t kWelcomeStyleLength = 100;

struct TWelcomeStyle {
    std::string FontName = "宋体";
    int Shape = 0; // 0 normal, 1 bold, 2 italic
    int Size = 9;
    TColor Color = 0xFF0000; // blue
    bool operator==(const TWelcomeStyle&) const = default;
};

// "font:bold 12pt 宋体;color:#FF0000" and back; what cannot be read keeps the
// defaults.
TWelcomeStyle ParseWelcomeStyle(std::string_view AStyle);
std::string BuildWelcomeStyle(const TWelcomeStyle& AStyle);
// The speed combo's item for a stored gift speed, and the speed an item stores.
int GiftSpeedIndex(uint32_t ASpeed);
uint32_t GiftSpeedOfIndex(int AIndex, uint32_t AOld);

// True when the settings went out (the dialog stays open otherwise).
using TSaveRoomInfoEvent = std::function<bool(const sdk::TRoomInfoRec& ARoom, const sdk::TRoomNoticesRec& ANotices)>;

class TfrmRoomInfo : public TForm {
public:
    explicit TfrmRoomInfo(TComponent* AOwner);
    const char* ClassName() const override { return "TfrmRoomInfo"; }

    // Fills the dialog from copies of the records, applies the viewer's
    // rights and runs it modally.
    int Execute(const sdk::TRoomInfoRec& ARoom, const sdk::TRoomNoticesRec& ANotices, int ALevel, int ARole);
    // The filling part of Execute, without showing.
    void Fill(const sdk::TRoomInfoRec& ARoom, const sdk::TRoomNoticesRec& ANotices, int ALevel, int ARole);
    void ApplyRights(int ALevel, int ARole);
    void LoadWelcomeStyle(const TWelcomeStyle& AStyle);
    TWelcomeStyle CurrentWelcomeStyle();

    const sdk::TRoomInfoRec& Room() const { return room_; }
    const sdk::TRoomNoticesRec& Notices() const { return notices_; }

    TSaveRoomInfoEvent OnSaveRoomInfo;

    // Components, made by the layout.
    TbsSkinPageControl* pcRoomManage = nullptr;
    TbsSkinTabSheet* tbInfoManage = nullptr;
    TbsSkinTabSheet* tbActionManage = nullptr;
    TbsSkinTabSheet* tbWelcomeManage = nullptr;
    TbsSkinTabSheet* tbNotifyManage = nullptr;
    TbsSkinEdit* edtRoomID = nullptr;
    TbsSkinEdit* editRoomName = nullptr;
    TbsSkinEdit* edtRoomNote = nullptr;
    TbsSkinEdit* edtRoomMaster = nullptr;
    TbsSkinEdit* bsSkinEdit5 = nullptr;
    TbsSkinEdit* edtRoomOwner1 = nullptr;
    TbsSkinEdit* edtRoomOwner2 = nullptr;
    TbsSkinEdit* edtCount = nullptr;
    TbsSkinEdit* edtPwd = nullptr;
    TbsSkinComboBox* cbbUserMic = nullptr;
    TbsSkinComboBox* cbbUserPubChat = nullptr;
    TbsSkinComboBox* cbbUserPriChat = nullptr;
    TbsSkinComboBox* cbbUserInRoom = nullptr;
    TbsSkinComboBox* cbbSpeed = nullptr;
    TbsSkinComboBox* cbbIsBet = nullptr;
    TbsSkinFontComboBox* CmbWelcomeStyle = nullptr;
    TbsSkinComboBox* CmbWelcomeShape = nullptr;
    TbsSkinComboBox* CmbWelcomeSize = nullptr;
    TbsSkinColorComboBox* CmbWelcomeColor = nullptr;
    TbsSkinMemo* memoRoomNotify = nullptr;
    TbsSkinMemo* MemoNotify1 = nullptr;
    TbsSkinMemo* MemoNotify2 = nullptr;
    TbsSkinMemo* MemoNotify3 = nullptr;
    TbsSkinButton* btnOK = nullptr;
    TbsSkinButton* btnCancel = nullptr;
    TbsSkinForm* SKF = nullptr;

    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void CmbWelcomeStyleChange(TObject*) {}
    void CmbWelcomeShapeChange(TObject*) {}
    void CmbWelcomeSizeChange(TObject*) {}
    void CmbWelcomeColorChange(TObject*) {}

private:
    sdk::TRoomInfoRec room_{};
    sdk::TRoomNoticesRec notices_{};
    std::string welcomeStyle_;
};

void BuildRoomInfoLayout(TfrmRoomInfo* F);
