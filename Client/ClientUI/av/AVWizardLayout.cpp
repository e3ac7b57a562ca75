// The setup wizard's layout: a picture down the left, the five pages on
// the right (one shown at a time) and the three buttons along the bottom.
#include "Client/ClientUI/av/AVWizard.h"
#include "Client/ClientUI/core/WindowName.h"

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/av/AVDialogs.h"
#include "Client/ClientUI/av/VideoCapture.h"
#include "Client/ClientUI/av/deAudioIO.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/components/Panel.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSlider.h"
#include "skin/windows/bsSkinForm.h"

namespace {

// These sizes depend on each other: 449 less the 141-pixel picture leaves 308 for the pages, and
// 287 less the 42-pixel strip leaves 245 for the picture's height. Text of width 280 starting at
// 16 ends at 296, inside the page.
constexpr int kClientWidth = 449, kClientHeight = 287;
constexpr int kPictureWidth = 141, kButtonStrip = 42;
constexpr int kTextWidth = 280;

// With AWidth 0 the label is a single line that sizes itself to its caption; otherwise it wraps at
// AWidth and grows downward. F owns the label and AParent shows it, so nobody has to delete the
// returned pointer.
TLabel* Text(TAVWizardForm* F, TWinControl* AParent, const char* AName, int ALeft, int ATop, const char* ACaption,
             int AWidth = 0)
{
    auto* l = new TLabel(F);
    l->SetName(AName);
    l->SetParent(AParent);
    l->SetBounds(ALeft, ATop, AWidth ? AWidth : 60, 12);
    l->SetTransparent(true);
    if (AWidth) {
        l->SetWordWrap(true);
        l->SetAutoSize(true);
    } else {
        l->SetAutoSize(true);
    }
    l->SetCaption(ACaption);
    return l;
}

// Leaves OnClick unset; the caller attaches the handler.
TbsSkinButton* Button(TAVWizardForm* F, TWinControl* AParent, const char* AName, int ALeft, int ATop,
                      const char* ACaption)
{
    auto* b = new TbsSkinButton(F);
    b->SetName(AName);
    b->SetParent(AParent);
    b->SetBounds(ALeft, ATop, 75, 23);
    b->SetSkinDataName("button");
    b->SetSkinData(ModuleSkin1());
    b->SetCaption(ACaption);
    UseDialogFont(b);
    return b;
}

TbsSkinComboBox* Combo(TAVWizardForm* F, TWinControl* AParent, const char* AName, int ATop)
{
    auto* c = new TbsSkinComboBox(F);
    c->SetName(AName);
    c->SetParent(AParent);
    c->SetBounds(16, ATop, 261, 20);
    c->SetSkinData(ModuleSkin1());
    c->SetStyle(TbsSkinCustomComboBoxStyle::bscbFixedStyle);
    // Entry 0, "none", must stay first and be added before any device: FormCreate appends the
    // names after it, and the rest of the wizard subtracts one from the index to get the device.
    c->Items()->Add("无");
    return c;
}

TbsSkinSlider* Slider(TAVWizardForm* F, TWinControl* AParent, const char* AName, int ATop)
{
    auto* s = new TbsSkinSlider(F);
    s->SetName(AName);
    s->SetParent(AParent);
    // The thumb whole between the slider's 6-pixel margins; the page shows
    // around the ruler and the thumb.
    s->SetBounds(21, ATop, 258, 32);
    s->SetSkinDataName("slider");
    s->SetSkinData(ModuleSkin1());
    // The same span as the controls FullScaleControl accepts, so slider positions and mixer values
    // pass across without scaling.
    s->SetRange(0, 65535);
    s->SetOptions(s->GetOptions() | soSmooth);
    s->SetTransparent(true);
    return s;
}

TWizardPaintBox* Meter(TAVWizardForm* F, TWinControl* AParent, const char* AName, int ATop)
{
    auto* p = new TWizardPaintBox(F);
    p->SetName(AName);
    p->SetParent(AParent);
    // Both meters must keep one size, as they are drawn through a shared bitmap made to
    // PaintBox1's measure. Six pixels of height leave four inside the frame.
    p->SetBounds(28, ATop, 245, 6);
    return p;
}

// The picture down the left: a blue fall with a camera and a microphone.
void DrawSidePicture(TBitmap& b, int w, int h)
{
    b.SetSize(w, h);
    TCanvas* c = b.Canvas();
    for (int y = 0; y < h; ++y) {
        // Runs from 0 in the top row to 96 in the bottom one: with h 245, row 244 gives 244 * 96 /
        // 244. The lower bound of 1 avoids dividing by zero for a picture one row high.
        const int k = y * 96 / std::max(1, h - 1);
        // TColor holds blue in the high byte and red in the low one. Blue falls from 176 to 80 and
        // green from 112 to 64, while red stays at 48.
        c->Brush()->SetColor(TColor(((0xB0 - k) << 16) | ((0x70 - k / 2) << 8) | 0x30));
        c->FillRect({0, y, w, y + 1});
    }
    c->Pen()->SetColor(clWhite);
    c->Brush()->SetColor(0xF0F0F0);
    // Everything below is placed from this centre, so the drawing moves with the picture's size.
    // At 141 by 245 it is 70, 81, and the camera body spans 36 to 90 across.
    const int cx = w / 2, cy = h / 3;
    c->RoundRect(cx - 34, cy - 18, cx + 20, cy + 18, 8, 8);
    const win::POINT lens[] = {{cx + 20, cy - 6}, {cx + 36, cy - 16}, {cx + 36, cy + 16}, {cx + 20, cy + 6}};
    c->Polygon(lens, 4);
    c->Brush()->SetColor(0x804020);
    c->Ellipse(cx - 18, cy - 10, cx + 2, cy + 10);
    const int my = h * 2 / 3;
    c->Brush()->SetColor(0xF0F0F0);
    // Corner ellipses as wide as the 18-pixel body turn its ends into half circles; the two
    // rectangles after it are the stem and the foot.
    c->RoundRect(cx - 9, my - 24, cx + 9, my + 8, 18, 18);
    c->FillRect({cx - 2, my + 10, cx + 2, my + 24});
    c->FillRect({cx - 12, my + 24, cx + 12, my + 28});
}

} // namespace

// Creates the controls and components and stores them in F's public pointers. F owns them,
// directly or through its helpers, and the constructor calls this once before FormCreate.
void BuildAVWizardLayout(TAVWizardForm* F)
{
    TLayoutScope scope(F);
    NameWindow(*F, "AVWizardForm");
    F->SKF = SetUpAVDialog(F, "音频和视频调节向导", kClientWidth, kClientHeight);

    F->Panel1 = new TbsSkinPanel(F);
    F->Panel1->SetName("Panel1");
    F->Panel1->SetParent(F);
    F->Panel1->SetSkinDataName("panel");
    F->Panel1->SetSkinData(ModuleSkin1());
    F->Panel1->SetCaption("");
    F->Panel1->SetHeight(kButtonStrip);
    // The strip takes the full width at the bottom, Panel3 the left of what remains, and nbWizard
    // the rest.
    F->Panel1->SetAlign(TAlign::alBottom);
    F->btnPrevious = Button(F, F->Panel1, "btnPrevious", 190, 10, "< 上一步(&B)");
    // The wizard opens on page 0, where there is nothing to go back to; MovePage sets the state
    // after each move.
    F->btnPrevious->SetEnabled(false);
    F->btnNext = Button(F, F->Panel1, "btnNext", 268, 10, "下一步(&N) >");
    F->btnCancle = Button(F, F->Panel1, "btnCancle", 360, 10, "取消");
    // The handlers keep a plain pointer to F, which holds because F owns the buttons and so
    // outlives them.
    F->btnPrevious->OnClick = [F](TObject*) { F->btnPreviousClick(); };
    F->btnNext->OnClick = [F](TObject*) { F->btnNextClick(); };
    F->btnCancle->OnClick = [F](TObject*) { F->btnCancleClick(); };

    F->Panel3 = new TbsSkinPanel(F);
    F->Panel3->SetName("Panel3");
    F->Panel3->SetParent(F);
    F->Panel3->SetSkinDataName("panel");
    F->Panel3->SetSkinData(ModuleSkin1());
    F->Panel3->SetCaption("");
    F->Panel3->SetWidth(kPictureWidth);
    F->Panel3->SetAlign(TAlign::alLeft);
    F->Image1 = new TImage(F);
    F->Image1->SetName("Image1");
    F->Image1->SetParent(F->Panel3);
    F->Image1->SetAlign(TAlign::alClient);
    F->Image1->SetStretch(true);
    // Drawn at the size of the area it fills, so stretching does not distort it.
    DrawSidePicture(*F->Image1->Picture()->Bitmap(), kPictureWidth, kClientHeight - kButtonStrip);

    F->nbWizard = new TPanel(F);
    F->nbWizard->SetName("nbWizard");
    F->nbWizard->SetParent(F);
    F->nbWizard->SetAlign(TAlign::alClient);
    F->nbWizard->SetBevelOuter(TPanelBevel::bvNone);
    F->nbWizard->SetColor(clWhite);
    // Same order as TPage, whose values index Pages. A new page needs its name in the matching
    // slot, or that slot is null.
    static const char* const kPageNames[TAVWizardForm::kPageCount] = {"WelCome", "DriverSelect", "ATest", "VTest",
                                                                       "Finish"};
    // The pages lie on top of each other, each filling nbWizard; SetPageIndex makes one visible
    // and hides the others.
    for (int i = 0; i < TAVWizardForm::kPageCount; ++i) {
        auto* p = new TPanel(F);
        p->SetName(kPageNames[i]);
        p->SetParent(F->nbWizard);
        p->SetAlign(TAlign::alClient);
        p->SetBevelOuter(TPanelBevel::bvNone);
        p->SetColor(clWhite);
        p->SetCaption("");
        F->Pages[i] = p;
    }

    TPanel* page = F->Pages[TAVWizardForm::pgWelCome];
    F->Label1 = Text(F, page, "Label1", 16, 16, "此向导可以帮助您验证摄像机，扬声器和麦克风是否工作正常。", kTextWidth);
    F->Label2 = Text(F, page, "Label2", 16, 64, "继续之前：");
    // One line each: the second is 289 pixels in the 9-point font, which the
    // 308-pixel page holds only from the text margin.
    F->Label4 = Text(F, page, "Label4", 16, 86, "1. 关闭显示视频、播放或记录声音的所有其他程序。");
    F->Label5 = Text(F, page, "Label5", 16, 120, "2. 确保您的摄象机、扬声器和麦克风已经插好并打开。");
    F->Label3 = Text(F, page, "Label3", 16, 200, "若要继续，请单击“下一步”。");

    page = F->Pages[TAVWizardForm::pgDriverSelect];
    F->Label6 = Text(F, page, "Label6", 16, 16, "请选择您要使用的摄像机、麦克风和扬声器：");
    F->Label7 = Text(F, page, "Label7", 16, 48, "摄象机(&C):");
    F->ComboBox1 = Combo(F, page, "ComboBox1", 64);
    F->Label8 = Text(F, page, "Label8", 16, 100, "麦克风(M):");
    F->ComboBox2 = Combo(F, page, "ComboBox2", 116);
    F->Label9 = Text(F, page, "Label9", 16, 152, "扬声器(&S):");
    F->ComboBox3 = Combo(F, page, "ComboBox3", 168);
    // Only the camera list reacts at once, to refresh Filter. The microphone and speaker lists are
    // read when the page changes.
    F->ComboBox1->OnChange = [F](TObject*) { F->ComboBox1Change(); };

    page = F->Pages[TAVWizardForm::pgATest];
    F->Label10 = Text(F, page, "Label10", 16, 16, "调节麦克风和扬声器音量大小至您需要的大小。", kTextWidth);
    F->Label17 = Text(F, page, "Label17", 16, 36,
                      "说明：\r\n假如回声很大或没有声音请看帮助，\r\n帮助中有详细的设置说明。", kTextWidth);
    F->Label15 = Text(F, page, "Label15", 28, 90, "麦克风音量:");
    F->PaintBox1 = Meter(F, page, "PaintBox1", 107);
    F->RxSliderMic = Slider(F, page, "RxSliderMic", 123);
    F->Label16 = Text(F, page, "Label16", 28, 160, "扬声器音量:");
    F->PaintBox2 = Meter(F, page, "PaintBox2", 177);
    // Hidden, though the recording handler still stores its level in this box's Tag as well.
    F->PaintBox2->SetVisible(false);
    F->RxSliderSpk = Slider(F, page, "RxSliderSpk", 193);
    F->PaintBox1->OnPaint = [F](TObject*) { F->PaintBox1Paint(); };
    F->PaintBox2->OnPaint = [F](TObject*) { F->PaintBox2Paint(); };
    // Slider changes reach the mixer only once FindVolumeControls has opened it and found the
    // matching control; until then WriteControl ignores them.
    F->RxSliderMic->OnChange = [F](TObject*) { F->RxSliderMicChange(); };
    F->RxSliderSpk->OnChange = [F](TObject*) { F->RxSliderSpkChange(); };

    page = F->Pages[TAVWizardForm::pgVTest];
    F->Label11 = Text(F, page, "Label11", 16, 12, "调整您的摄像机使下面显示的图像正是您所需要的。", kTextWidth);
    F->Label19 = Text(F, page, "Label19", 16, 30,
                      "说明：\r\n在光线比较暗的情况下，请把“曝光” 值加大。\r\n也可以把亮度值加大。", kTextWidth);
    F->VideoWindow = new TVideoWindow(F);
    F->VideoWindow->SetName("VideoWindow");
    F->VideoWindow->SetParent(page);
    // Ends at 193, three pixels above the button placed at 196.
    F->VideoWindow->SetBounds(32, 73, 160, 120);
    F->Button1 = Button(F, page, "Button1", 198, 196, "画面调节");
    F->Button1->OnClick = [F](TObject*) { F->Button1Click(); };

    page = F->Pages[TAVWizardForm::pgFinish];
    F->Label12 = Text(F, page, "Label12", 16, 16, "“音频和视频调节向导”现在已经运行完毕。", kTextWidth);
    F->Label13 = Text(F, page, "Label13", 16, 48,
                      "如果以后摄像机、扬声器或麦克风出现问题，或者需要更改其他程序中的音频或视频设置，请再次运行此向导。",
                      kTextWidth);
    F->Label14 = Text(F, page, "Label14", 16, 120, "若要关闭该向导，请单击“完成”。");

    F->deAudioIn1 = new TdeAudioIn(F);
    F->deAudioIn1->SetName("deAudioIn1");
    // StartAudioTest activates the devices after setting their device numbers, so nothing is
    // recorded or played while the earlier pages are shown.
    F->deAudioIn1->AutoOpen = false;
    F->deAudioIn1->SetBufferSize(160);
    F->deAudioIn1->OnAudioRecorded = [F](TObject*, void* data, int32_t size) {
        F->deAudioIn1AudioRecorded(data, size);
    };
    F->deAudioOut1 = new TdeAudioOut(F);
    F->deAudioOut1->SetName("deAudioOut1");
    F->deAudioOut1->AutoOpen = false;
    // This link is the loopback: the output takes its sound from the input, and the wizard itself
    // moves no audio data. The input therefore has to be created first.
    F->deAudioOut1->SetAudioSource(F->deAudioIn1);
    // Must exist before FormCreate runs, because preselecting a camera there calls StopPreview,
    // which uses the graph without a null test.
    F->FilterGraph = new TFilterGraph(F);
    F->FilterGraph->SetName("FilterGraph");
}
