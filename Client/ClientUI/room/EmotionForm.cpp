#include "Client/ClientUI/room/EmotionForm.h"

#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinPanel.h"

#include "Client/ClientUI/core/EmotionManager.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Application.h"
#include "platform/components/Label.h"
#include "platform/components/PageControl.h"
#include "platform/components/Screen.h"
#include "platform/components/SysUtils.h"
#include "platform/components/TabSheet.h"
#include "platform/win/Clock.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"

#include <charconv>

using namespace win;

TfrmEmotion* frmEmotion = nullptr;

namespace {

// The picker outlives every window that uses it; it goes when the program ends.
struct TPickerEnd {
    ~TPickerEnd()
    {
        // By now the application has freed its forms; only forget the pointer.
        frmEmotion = nullptr;
    }
} gPickerEnd;

int GroupNumber(const std::string& s)
{
    const std::string t = Trim(s);
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return (ec == std::errc() && end == t.data() + t.size()) ? v : 1;
}

bool AnyFormShowing()
{
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (TCustomForm* f = Screen->Forms(i); f->HandleAllocated() && IsWindowVisible(f->Handle())) return true;
    return false;
}

} // namespace

TfrmEmotion* EnsureEmotionPicker()
{
    if (!frmEmotion) {
        if (!gEmotionManager) gEmotionManager = std::make_unique<TEmotionManager>();
        frmEmotion = new TfrmEmotion(Application, gAppPath + "emotions\\", gEmotionManager.get());
    }
    return frmEmotion;
}

TfrmEmotion::TfrmEmotion(TComponent* AOwner, const std::string& APath, TEmotionManager* AManager)
    : TForm(AOwner), Path(APath), Manager(AManager)
{
    BuildEmotionFormLayout(*this);
    EmotionID = 0;
    LoadEmotions();
}

TfrmEmotion::~TfrmEmotion()
{
    if (frmEmotion == this) frmEmotion = nullptr;
}

void TfrmEmotion::CreateParams(TCreateParams& p)
{
    TForm::CreateParams(p);
    // A tool window of the desktop: no taskbar button.
    p.ExStyle |= WS_EX_TOOLWINDOW;
    p.WndParent = 0;
}

void TfrmEmotion::LoadEmotions()
{
    if (!Manager) return;
    if (!Manager->Loaded) Manager->LoadFromDir(Path);
    for (int g = 0; g < Manager->TabList.Count(); ++g) {
        const auto* tab = static_cast<const TEmotionTabRec*>(Manager->TabList.Objects(g));
        auto* sheet = new TbsSkinTabSheet(this);
        sheet->SetPageControl(pgTab);
        sheet->SetCaption(tab ? tab->TabName.Get() : std::string());
        sheet->SetAlign(TAlign::alClient);
        auto* frame = new TframeEmotion(this);
        frame->SetName("FframeEmotion" + std::to_string(g));
        frame->SetParent(sheet);
        frame->SetAlign(TAlign::alClient);
        frame->Folder = Path;
        frame->OnSelectEmotion = [this](const std::string& f, const std::string& grp) { Pick(f, grp); };
        if (frame->btnClose) frame->btnClose->SetSkinData(pgTab->SkinData());
        if (frame->pnldraw) frame->pnldraw->SetSkinData(pgTab->SkinData());
        Sheets.push_back(sheet);
        Frames.push_back(frame);
    }
    for (int i = 0; i < Manager->EmotionList.Count(); ++i) {
        const auto* rec = static_cast<const TEmotionRec*>(Manager->EmotionList.Objects(i));
        if (!rec) continue;
        const int group = GroupNumber(rec->Group.Get());
        // A group number outside the tabs has no page to go on.
        if (group >= 1 && group <= static_cast<int>(Frames.size()))
            Frames[static_cast<size_t>(group - 1)]->AddEmotion(*rec);
        if (i % 3 == 0) {
            // The pause is for a program already on screen; while it starts
            // (the hall makes the picker) nothing shows yet, and the pauses
            // were a tenth of the time to the login window.
            if (AnyFormShowing()) Sleep(1);
            Application->ProcessMessages();
        }
    }
    Loaded = true;
    if (!pgTab->GetVisible()) {
        pgTab->SetVisible(true);
        for (auto* f : Frames) f->BuildPages();
    }
}

void TfrmEmotion::ShowAt(POINT APoint)
{
    const int sw = Screen->Width(), sh = Screen->Height();
    int left = APoint.x, top = APoint.y;
    if (left + GetWidth() > sw) left -= GetWidth();
    if (top + GetHeight() > sh) top -= GetHeight();
    SetBounds(left, top, GetWidth(), GetHeight());
    if (Loaded) {
        pgTab->SetVisible(true);
        for (auto* f : Frames) f->BuildPages();
    } else {
        pgTab->SetVisible(false);
    }
    Show();
    if (CanFocus()) SetFocus();
}

void TfrmEmotion::Pick(const std::string& AFileName, const std::string& AGroup)
{
    // The handler may show another window; the picker goes first.
    Close();
    if (OnSelectEmotion) OnSelectEmotion(AFileName, AGroup);
}

void TfrmEmotion::DoHide()
{
    for (auto* f : Frames) f->HidePreview();
    TForm::DoHide();
}

void TfrmEmotion::Dispatch(TMessage& m)
{
    // Esc closes the picker as its 关闭 does (a picker without groups has
    // no such button).
    if (m.Msg == CM_DIALOGKEY && m.WParam == VK_ESCAPE && GetKeyState(VK_MENU) >= 0) {
        m.Result = 1;
        Close();
        return;
    }
    if (m.Msg == WM_ACTIVATE && LOWORD(m.WParam) == WA_INACTIVE && GetVisible()) {
        TForm::Dispatch(m);
        Close();
        return;
    }
    TForm::Dispatch(m);
}
