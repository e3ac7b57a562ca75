// The emoticon picker's layout: the outline, the loading label and the page
// control of the picker; the grid, page buttons, close button and preview of
// each group's frame.

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/WindowName.h"
#include "Client/ClientUI/room/EmotionForm.h"
#include "Client/ClientUI/room/EmotionFrame.h"
#include "platform/components/CustomControl.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "platform/components/Panel.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSpeedButton.h"

// Must run before TfrmEmotion loads its groups, which puts their sheets on pgTab without a null
// test. The label and the page control share the form: the page control fills all of it, so the
// label can be seen only while the pages are hidden.
void BuildEmotionFormLayout(TfrmEmotion& F)
{
    NameWindow(F, "frmEmotion");
    F.SetCaption("选择表情");
    F.SetBorderStyle(TFormBorderStyle::bsNone);
    F.SetFormStyle(TFormStyle::fsStayOnTop);
    F.SetClientSize(460, 244);
    F.SetColor(0xFFFFFF);

    F.lb = new TLabel(&F);
    F.lb->SetName("lb");
    F.lb->SetParent(&F);
    F.lb->SetBounds(170, 110, 140, 14);
    F.lb->SetCaption("正在加载表情......");
    F.lb->SetTransparent(true);

    F.pgTab = new TbsSkinPageControl(&F);
    F.pgTab->SetName("pgTab");
    F.pgTab->SkinDataName = "tab";
    F.pgTab->SetSkinData(ModuleSkin1());
    F.pgTab->SetParent(&F);
    F.pgTab->SetAlign(TAlign::alClient);
    // Starts hidden to leave the loading label in view; TfrmEmotion shows the pages once the
    // groups are filled.
    F.pgTab->SetVisible(false);
}

// Runs inside the TframeEmotion constructor. The frame owns each control, while the parent only
// decides where it appears, so the handlers that hold F by reference belong to controls that go
// with the frame.
void BuildEmotionFrameLayout(TframeEmotion& F)
{
    F.pnldraw = new TbsSkinPanel(&F);
    F.pnldraw->SetName("pnldraw");
    F.pnldraw->SetParent(&F);
    F.pnldraw->SetSkinDataName("panel");
    F.pnldraw->SetSkinData(ModuleSkin1());
    F.pnldraw->SetCaption("");
    F.pnldraw->SetAlign(TAlign::alClient);

    F.pbImgs = NewEmotionGrid(F);
    F.pbImgs->SetName("pbImgs");
    F.pbImgs->SetParent(F.pnldraw);
    // 15 cells of 30 pixels plus the closing line make 451, and 6 rows plus 2 pixels make 182, the
    // same size BuildPages sets. A change to the cell constants needs this line and the preview
    // position below changed too.
    F.pbImgs->SetBounds(3, 4, 451, 182);

    F.lblPages = new TLabel(&F);
    F.lblPages->SetName("lblPages");
    F.lblPages->SetParent(F.pnldraw);
    F.lblPages->SetBounds(10, 192, 40, 14);
    F.lblPages->SetTransparent(true);
    F.lblPages->SetCaption("0/0");

    auto pageButton = [&F](const char* name, const char* caption, int left) {
        auto* b = new TbsSkinSpeedButton(&F);
        b->SetName(name);
        b->SetParent(F.pnldraw);
        b->SetBounds(left, 188, 40, 22);
        b->SetFlat(true);
        b->SetCaption(caption);
        return b;
    };
    F.btnPrior = pageButton("btnPrior", "上页", 60);
    F.btnNext = pageButton("btnNext", "下页", 104);
    F.btnPrior->OnClick = [&F](TObject* s) { F.btnPriorClick(s); };
    F.btnNext->OnClick = [&F](TObject* s) { F.btnNextClick(s); };

    F.btnClose = new TbsSkinButton(&F);
    F.btnClose->SetName("btnClose");
    F.btnClose->SetParent(F.pnldraw);
    F.btnClose->SetSkinDataName("button");
    F.btnClose->SetSkinData(ModuleSkin1());
    F.btnClose->SetBounds(390, 188, 60, 22);
    F.btnClose->SetCaption("关闭");
    F.btnClose->OnClick = [&F](TObject*) {
        // The form is looked up at the click, because the frame gets its parent only after this
        // layout has run.
        if (TCustomForm* form = GetParentForm(&F)) form->Close();
    };

    F.pnlPreview = new TPanel(&F);
    F.pnlPreview->SetName("pnlPreview");
    F.pnlPreview->SetParent(F.pnldraw);
    F.pnlPreview->SetBevelOuter(TPanelBevel::bvNone);
    F.pnlPreview->SetCaption("");
    F.pnlPreview->SetColor(0xFF8000); // the 1-pixel border around the picture
    // Flush with the grid's right edge: 3 + 451 - 72 = 382, at the grid's top of 4. UpdatePreview
    // later moves it from side to side.
    F.pnlPreview->SetBounds(3 + 451 - 72, 4, 72, 72);
    F.pnlPreview->SetVisible(false);
    auto* back = new TPanel(&F); // the picture's white ground inside the border
    back->SetParent(F.pnlPreview);
    back->SetBevelOuter(TPanelBevel::bvNone);
    back->SetCaption("");
    back->SetColor(0xFFFFFF);
    back->SetBounds(1, 1, 70, 70);
    F.imgPreview = new TImage(&F);
    F.imgPreview->SetName("imgPreview");
    F.imgPreview->SetParent(back);
    F.imgPreview->SetBounds(0, 0, 70, 70);
    F.imgPreview->SetCenter(true);
    F.imgPreview->SetAnimate(true);
}
