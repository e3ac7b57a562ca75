// The update download window's layout: the animation over the whole client
// area, a two-row table (headings, then the task's figures) and the gauge
// laid over the animation's own bar, the two buttons below it.
#include "Client/ClientUI/shell/DownloadForm.h"

#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/components/Timer.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinGauge.h"
#include "skin/data/bsSkinData.h"
#include "skin/windows/bsSkinForm.h"

namespace {

// Sized as laid out: a label sizes itself to its text only after loading.
TLabel* AddLabel(TfrmDownload* F, const char* AName, int ALeft, int ATop, int AWidth, const std::string& ACaption)
{
    auto* l = new TLabel(F);
    l->SetName(AName);
    l->SetParent(F);
    l->SetBounds(ALeft, ATop, AWidth, 15);
    l->SetTransparent(true);
    l->SetCaption(ACaption);
    return l;
}

// Both buttons share one row and size, so only the left edge varies. The caller binds OnClick.
TbsSkinButton* AddButton(TfrmDownload* F, const char* AName, int ALeft, const char* ACaption, TbsSkinData* ASkin)
{
    auto* b = new TbsSkinButton(F);
    b->SetName(AName);
    b->SetParent(F);
    b->SetBounds(ALeft, 110, 75, 25);
    b->SetCaption(ACaption);
    b->SetSkinData(ASkin);
    return b;
}

} // namespace

// Called from the form's constructor. Each component is owned by F, and the handlers capture F as
// a plain pointer, so they must not be called once the form is gone.
void BuildDownloadLayout(TfrmDownload* F)
{
    TbsSkinData* skin = ModuleSkin1();
    // Lasts to the end of the function, so the labels keep the bounds given below while their
    // captions are set.
    TLayoutScope scope(F);
    F->SetName("frmDownload");
    F->SetCaption("软件更新");
    F->SetBorderStyle(TFormBorderStyle::bsDialog);
    F->SetClientSize(418, 150);
    F->Position = TPosition::poScreenCenter;
    F->OnCreate = [F](TObject* s) { F->FormCreate(s); };
    F->OnShow = [F](TObject* s) { F->FormShow(s); };
    F->OnCloseQuery = [F](TObject* s, bool& can) { F->FormCloseQuery(s, can); };
    F->OnClose = [F](TObject* s, TCloseAction& a) { F->FormClose(s, a); };
    // The form's destructor calls FormDestroy itself and then clears this handler, so the base
    // destructor does not run it on members already destroyed.
    F->OnDestroy = [F](TObject* s) { F->FormDestroy(s); };

    // Made before the labels, which share its parent and must paint over it.
    F->imgDownLoad = new TImage(F);
    F->imgDownLoad->SetName("imgDownLoad");
    F->imgDownLoad->SetParent(F);
    F->imgDownLoad->SetAlign(TAlign::alClient);

    // Headings, and below each its figure.
    F->lbl1 = AddLabel(F, "lbl1", 140, 8, 48, "任务名");
    F->lbl2 = AddLabel(F, "lbl2", 190, 8, 56, "大小(KB)");
    F->lbl3 = AddLabel(F, "lbl3", 250, 8, 40, "进度");
    F->lbl4 = AddLabel(F, "lbl4", 340, 8, 66, "速度(KB/S)");
    F->lbl5 = AddLabel(F, "lbl5", 140, 26, 48, "聊天室");
    F->lblSize = AddLabel(F, "lblSize", 190, 26, 56, "0");
    // Wider than its heading because it holds the percentage and a status text. It ends at 250 +
    // 84 = 334, just short of the speed column at 340, and stays empty until the first progress
    // message.
    F->lblProgress = AddLabel(F, "lblProgress", 250, 26, 84, "");
    F->lblSpeed = AddLabel(F, "lblSpeed", 340, 26, 66, "0");

    F->Gauge = new TbsSkinGauge(F);
    F->Gauge->SetName("Gauge");
    F->Gauge->SetParent(F);
    F->Gauge->SetBounds(140, 70, 256, 22);
    // The range matches DownloadPercent, which clamps to 0..100. The gauge's own percent text is
    // off because lblProgress shows the figure.
    F->Gauge->SetMinValue(0);
    F->Gauge->SetMaxValue(100);
    F->Gauge->SetShowPercent(false);
    F->Gauge->SetSkinData(skin);

    F->btn1 = AddButton(F, "btn1", 232, "取消更新", skin);
    // Both buttons only call Close, so either one goes through FormCloseQuery, which asks first
    // while the download is unfinished.
    F->btn1->OnClick = [F](TObject* s) { F->btn1Click(s); };
    F->btn2 = AddButton(F, "btn2", 318, "全部取消", skin);
    F->btn2->OnClick = [F](TObject* s) { F->btn2Click(s); };

    F->tmr = new TTimer(F);
    F->tmr->SetName("tmr");
    // Off until WMDownloadBegin starts it. tmrTimer shows the bytes received since the last tick
    // divided by 1000, which is KB per second only while the interval is one second: 250000 bytes
    // show as 250. Changing the interval means changing that sum.
    F->tmr->SetEnabled(false);
    F->tmr->SetInterval(1000);
    F->tmr->SetOnTimer([F](TObject* s) { F->tmrTimer(s); });

    F->SKF = new TbsSkinForm(F);
    F->SKF->SetName("SKF");
    F->SKF->SetBorderIcons(biSystemMenu | biMinimize);
    F->SKF->SetShowIcon(false);
    // Copied from the form, so this must follow SetClientSize above.
    F->SKF->ClientWidth = F->ClientWidth();
    F->SKF->ClientHeight = F->ClientHeight();
    F->SKF->SetSkinData(skin);
}
