// The avatar picker's layout: the face grid in its light blue frame, the page
// buttons with the page label, and the close button.
#include "Client/ClientUI/room/SelectFace.h"

#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Label.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/data/bsSkinData.h"

namespace {

// Makes a button of the bottom row. Top, size and skin are shared, so callers choose just the
// name, the left edge and the caption, and attach OnClick themselves.
TbsSkinSpeedButton* Button(TfrmSelectFace* F, const char* AName, int ALeft, const char* ACaption)
{
    auto* b = new TbsSkinSpeedButton(F);
    b->SetName(AName);
    b->SetParent(F);
    b->SetBounds(ALeft, 218, 48, 24);
    b->SetSkinData(ModuleSkin1());
    b->SetCaption(ACaption);
    return b;
}

} // namespace

// Assigns the label, buttons and paint box that PageChanged dereferences, so the constructor runs
// it before FormCreate. The handlers capture F as a plain pointer and must not run after the form
// is gone.
void BuildSelectFaceLayout(TfrmSelectFace* F)
{
    TLayoutScope scope(F);
    F->SetCaption("选择头像");
    F->SetBorderStyle(TFormBorderStyle::bsNone);
    F->SetClientSize(422, 249);
    F->SetColor(clWhite);
    F->SetFormStyle(TFormStyle::fsStayOnTop);
    F->OnPaint = [F](TObject*) {
        // The light blue frame around the whole picker.
        TCanvas* c = F->Canvas();
        c->Pen()->SetColor(TfrmSelectFace::kHotColor);
        // A clear brush keeps the rectangle from filling over the window; solid is restored for
        // later drawing on this canvas.
        c->Brush()->SetStyle(TBrushStyle::bsClear);
        c->Rectangle(0, 0, F->ClientWidth(), F->ClientHeight());
        c->Brush()->SetStyle(TBrushStyle::bsSolid);
    };

    F->pbImgs = new TFacePaintBox(F);
    F->pbImgs->SetName("pbImgs");
    F->pbImgs->SetParent(F);
    // 10 cells of 41 make 410 pixels and 5 make 205; the extra pixel each way holds the closing
    // grid line. Change these bounds together with kCell, kCols or kRows.
    F->pbImgs->SetBounds(5, 5, 411, 206);
    F->pbImgs->OnPaint = [F](TObject* s) { F->pbImgsPaint(s); };
    F->pbImgs->OnMouseMove = [F](TObject* s, TShiftState sh, int x, int y) { F->pbImgsMouseMove(s, sh, x, y); };
    F->pbImgs->OnClick = [F](TObject* s) { F->pbImgsClick(s); };

    F->btnPrior = Button(F, "btnPrior", 8, "上页");
    F->btnPrior->OnClick = [F](TObject* s) { F->btnPriorClick(s); };
    F->btnNext = Button(F, "btnNext", 60, "下页");
    F->btnNext->OnClick = [F](TObject* s) { F->btnNextClick(s); };
    F->lblPages = new TLabel(F);
    F->lblPages->SetName("lblPages");
    F->lblPages->SetParent(F);
    F->lblPages->SetBounds(120, 222, 60, 15);
    F->lblPages->SetTransparent(true);
    F->btnClose = Button(F, "btnClose", 366, "关闭");
    F->btnClose->OnClick = [F](TObject* s) { F->btnCloseClick(s); };
}
