// skingallery: the default skins at a glance. One window shows the main form
// frame of skin 1 beside the room frame of skin 2, the button element as
// 3-part strips in each state, three 9-part control frames, the effects of
// the effect bitmap on a button face, and glow, Vista glow and reflection
// text. Everything is built by the skin library's own routines from the
// shipped skin files, so what is seen here is what the program's windows get.
//
//   skingallery [--skins DIR] [--png FILE] [--exit-after MS]
//
// DIR holds skin1.skn and skin2.skn (default: SkinRes/Default beside the
// program). --png writes the picture to FILE and ends without a window.
// Prints "ready" on stdout once the window shows its first frame.

#include "tools/skingallery.h"

#include "platform/win/Driver.h"
#include "platform/win/Font.h"
#include "platform/win/Gdi.h"
#include "platform/win/Png.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsEffects.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

using namespace win;
namespace g = skingallery;

namespace {

// Keeps the container and the model loaded from it together, so both live as long as the pointer
// LoadSkin returns.
struct Skin {
    TbsCompressedStoredSkin stored;
    TbsSkinData data;
};

// Returns null on failure, after printing the reason with the path, so the caller only has to
// choose the exit code.
std::unique_ptr<Skin> LoadSkin(const std::string& path)
{
    auto skin = std::make_unique<Skin>();
    try {
        skin->stored.LoadFromCompressedFile(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skingallery: %s: %s\n", path.c_str(), e.what());
        return nullptr;
    }
    // A load can succeed and still leave the model empty. LastError may be blank then, hence the
    // fixed text as a substitute.
    if (!skin->data.LoadStoredSkin(skin->stored) || skin->data.Empty) {
        std::fprintf(stderr, "skingallery: %s: %s\n", path.c_str(),
                     skin->data.LastError.empty() ? "holds no skin" : skin->data.LastError.c_str());
        return nullptr;
    }
    return skin;
}

// Moves only what belongs to the right and bottom edges, so the corners keep their size and the
// middle takes up the difference. With a picture 100 wide and RightTop.x at 90, dx = 50 gives 140
// of 150: the right corner is still 10 wide. Negative values shrink the frame the same way.
TbsFramePoints Grown(const TbsFramePoints& p, int dx, int dy)
{
    TbsFramePoints n = p;
    n.RightTop.x += dx;
    n.LeftBottom.y += dy;
    n.RightBottom.x += dx;
    n.RightBottom.y += dy;
    n.Client.right += dx;
    n.Client.bottom += dy;
    return n;
}

// Fits any element type that has these members. The values go in by position, so their order must
// match the fields of TbsFramePoints.
template <class D>
TbsFramePoints PointsOf(const D& d)
{
    return TbsFramePoints{d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint, d.ClientRect};
}

// Also filled by position: the four sides in the order left, top, right, bottom, then the effect
// and its type.
template <class D>
TbsFrameStretch StretchOf(const D& d)
{
    return TbsFrameStretch{d.LeftStretch, d.TopStretch, d.RightStretch, d.BottomStretch, d.StretchEffect,
                           static_cast<TbsStretchType>(d.StretchType)};
}

// A 9-part frame of an element at a new size, cut from skinRect of its picture.
void BuildElement(const TbsSkinPicture* picture, const TbsFramePoints& p, const TbsFrameStretch& stretch,
                  const RECT& skinRect, int w, int h, TbsBitmap& dest)
{
    // dest stays untouched here, which is why callers test the result with Empty() instead of a
    // return value.
    if (!picture || picture->Empty()) return;
    TbsBitmapDC source(picture->Handle());
    // The points are given for the original size, so only the difference is needed: a skinRect 60
    // wide drawn at w = 200 gives dx = 140.
    const int dx = w - RectWidth(skinRect), dy = h - RectHeight(skinRect);
    BuildFrameImage(p, Grown(p, dx, dy), dest, source, skinRect, w, h, true, stretch);
}

// Turns off blending and the transparent colour and sets alpha to 255, so a following DrawToBitmap
// copies the bitmap as a full rectangle.
void Opaque(TbsBitmap& b)
{
    b.AlphaBlend = false;
    b.Transparent = false;
    b.SetAlpha(255);
}

// The form frame, with the pixels its mask leaves outside not drawn.
void DrawForm(const TbsSkinData& skin, TbsBitmap& canvas, POINT at, const char* title)
{
    const RECT whole{0, 0, skin.Picture.Width(), skin.Picture.Height()};
    const TbsFramePoints p{skin.LeftTopPoint, skin.RightTopPoint, skin.LeftBottomPoint, skin.RightBottomPoint,
                           skin.ClientRect};
    const TbsFrameStretch st{skin.LeftStretch,   skin.TopStretch, skin.RightStretch, skin.BottomStretch,
                             skin.StretchEffect, static_cast<TbsStretchType>(skin.StretchType)};
    const int w = g::kFormSize.cx, h = g::kFormSize.cy;
    TbsBitmap frame, mask;
    BuildElement(&skin.Picture, p, st, whole, w, h, frame);
    // Built with the same points and stretch as the frame, so the pixel at x, y of the mask
    // belongs to the pixel at x, y of the frame.
    if (!skin.MaskPicture.Empty()) BuildElement(&skin.MaskPicture, p, st, whole, w, h, mask);
    if (frame.Empty()) return;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Black in the mask means inside and any other colour outside; the alpha byte is not
            // looked at. A skin without a mask has its whole rectangle drawn.
            const bool inside = mask.Empty() || (*mask.GetPixelPtr(x, y) & 0xFFFFFF) == 0;
            // Writes straight into the canvas, so the form at this position must lie completely
            // within it. The alpha byte is forced to 255.
            if (inside) *canvas.GetPixelPtr(at.x + x, at.y + y) = *frame.GetPixelPtr(x, y) | 0xFF000000u;
        }
    // The caption text with the skin's glow, where the caption element sits.
    const int c = skin.IndexOfObject("caption");
    // An element named "caption" but of another type gives null too. The frame is then shown
    // without its title.
    const auto* caption = c >= 0 ? dynamic_cast<const TbsDataSkinCaption*>(skin.ObjectList[size_t(c)].get()) : nullptr;
    if (!caption) return;
    const RECT cr = skin.CaptionRect;
    // The right edge keeps its distance from the right border of the picture: with a picture 300
    // wide, cr.right = 250 and w = 420, it ends at 370. The other edges stay as in the skin, since
    // the left and top don't move when the form grows.
    RECT r{at.x + cr.left, at.y + cr.top, at.x + w - (whole.right - cr.right), at.y + cr.bottom};
    // A negative height asks for the height of the characters, not of the whole line cell.
    HFONT font = CreateFont(-caption->FontHeight, 0, 0, 0, (caption->FontStyle & fsBold) ? FW_BOLD : 400, 0, 0, 0,
                            DEFAULT_CHARSET, 0, 0, 0, 0, caption->FontName.c_str());
    HGDIOBJ old = SelectObject(canvas.DC(), font);
    SetBkMode(canvas.DC(), TRANSPARENT);
    SetTextColor(canvas.DC(), caption->FontColor);
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    if (caption->GlowEffect)
        DrawGlowText(canvas.DC(), r, title, caption->GlowSize, caption->GlowColor, caption->GlowOffset, format);
    else
        DrawText(canvas.DC(), title, -1, &r, format);
    // A font must not be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(canvas.DC(), old);
    DeleteObject(font);
}

// Null when the skin has no control of that name. Callers can pass the result directly to
// dynamic_cast, which turns null into null. The skin keeps ownership, so the pointer is good only
// while the skin lives.
const TbsDataSkinControl* Control(const TbsSkinData& skin, const char* name)
{
    const int i = skin.IndexOfControl(name);
    return i >= 0 ? skin.ControlList[size_t(i)].get() : nullptr;
}

// The font stays the caller's and is deselected again before the return. DT_NOPREFIX makes an
// ampersand print as itself.
void DrawLabel(TbsBitmap& canvas, HFONT font, int x, int y, const char* text)
{
    HGDIOBJ old = SelectObject(canvas.DC(), font);
    SetBkMode(canvas.DC(), TRANSPARENT);
    SetTextColor(canvas.DC(), RGB(70, 80, 100));
    RECT r{x, y, x + 400, y + 16};
    DrawText(canvas.DC(), text, -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(canvas.DC(), old);
}

// Draws the page from the background up, each section at fixed places from the g:: constants. A
// section whose element is missing from the skin stays blank below its label, and the others don't
// move.
void Paint(const TbsSkinData& skin1, const TbsSkinData& skin2, TbsBitmap& canvas)
{
    canvas.SetSize(g::kWidth, g::kHeight);
    // The page: the skin's background picture tiled.
    if (const TbsSkinPicture* bg = skin1.GetActivePicture(skin1.BGPictureIndex); bg && !bg->Empty()) {
        TbsBitmapDC source(bg->Handle());
        const RECT whole{0, 0, bg->Width(), bg->Height()};
        BuildAreaImage(whole, RECT{0, 0, g::kWidth, g::kHeight}, canvas, kbsStretchFull, false, g::kHeight, g::kWidth,
                       RECT{0, 0, 0, 0}, source);
    }
    Opaque(canvas);
    HFONT small = CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");

    DrawLabel(canvas, small, g::kForm1.x, g::kForm1.y - 18, "skin1: main form frame (9 parts, mask, glow caption)");
    DrawLabel(canvas, small, g::kForm2.x, g::kForm2.y - 18, "skin2: room window frame");
    DrawForm(skin1, canvas, g::kForm1, "Quenlo 大厅");
    DrawForm(skin2, canvas, g::kForm2, "Quenlo 房间");

    // The button's faces as 3-part strips (their middles tiled).
    DrawLabel(canvas, small, 16, g::kStripTop - 18, "3-part strips: button normal, active, down, disabled");
    if (const auto* b = dynamic_cast<const TbsDataSkinButtonControl*>(Control(skin1, "button"))) {
        const TbsSkinPicture* pic = skin1.GetActivePicture(b->PictureIndex);
        // The four states are four cut-outs of one picture, and the part widths measured on the
        // normal face are used for each of them.
        const RECT faces[4] = {b->SkinRect, b->ActiveSkinRect, b->DownSkinRect, b->DisabledSkinRect};
        // The picture is tested in the loop condition, so a missing one skips all four strips.
        for (int i = 0; pic && !pic->Empty() && i < 4; ++i) {
            TbsBitmapDC source(pic->Handle());
            TbsBitmap strip;
            // The left part is LeftTopPoint.x wide and the right part is what lies beyond
            // RightTopPoint.x. For a face 60 wide with the points at 8 and 52, both ends are 8
            // wide and the 44 between them are repeated.
            BuildHStripImage(b->LeftTopPoint.x, RectWidth(b->SkinRect) - b->RightTopPoint.x, strip, source, faces[i],
                             g::kStripWidth, RectHeight(faces[i]), false);
            Opaque(strip);
            strip.DrawToBitmap(canvas, g::kStripLeft[i], g::kStripTop);
        }
    }

    // 9-part frames of three elements.
    DrawLabel(canvas, small, 16, g::kFrameTop - 18, "9-part frames: groupbox, listbox, panel_hall_top");
    const char* frames[3] = {"groupbox", "listbox", "panel_hall_top"};
    for (int i = 0; i < 3; ++i) {
        // The cast gives null for a missing control and for one of another type, and either way
        // only this frame's place stays blank.
        const auto* c = dynamic_cast<const TbsDataSkinCustomControl*>(Control(skin1, frames[i]));
        if (!c) continue;
        TbsBitmap frame;
        BuildElement(skin1.GetActivePicture(c->PictureIndex), PointsOf(*c), StretchOf(*c), c->SkinRect,
                     g::kFrameSize.cx, g::kFrameSize.cy, frame);
        if (frame.Empty()) continue;
        Opaque(frame);
        frame.DrawToBitmap(canvas, g::kFrameLeft[i], g::kFrameTop);
    }

    // The effect bitmap on the button's normal face (towards its down face).
    DrawLabel(canvas, small, 16, g::kEffectTop - 18,
              "effects: morph, slide, grey, brightness, invert, split blur, blur");
    if (const auto* b = dynamic_cast<const TbsDataSkinButtonControl*>(Control(skin1, "button"))) {
        const TbsSkinPicture* pic = skin1.GetActivePicture(b->PictureIndex);
        TbsBitmap normal, down;
        BuildElement(pic, PointsOf(*b), StretchOf(*b), b->SkinRect, g::kEffectSize.cx, g::kEffectSize.cy, normal);
        // Built at the same size as the normal face, so the two morph effects can blend them pixel
        // by pixel.
        BuildElement(pic, PointsOf(*b), StretchOf(*b), b->DownSkinRect, g::kEffectSize.cx, g::kEffectSize.cy, down);
        if (!normal.Empty() && !down.Empty()) {
            const TbsEffectBmp to = TbsEffectBmp::CreateFromHandle(down.Handle());
            // The order of the effects must match the names in the label above. i = 0 is the morph
            // and i = 6 the plain blur.
            for (int i = 0; i < g::kEffectCount; ++i) {
                const int x = g::kEffectLeft + i * g::kEffectStep;
                // This blur works on a TbsBitmap and not on a TbsEffectBmp, so it has its own
                // branch. It runs on a copy, which leaves the normal face as it is.
                if (i == 6) {
                    TbsBitmap blurred;
                    blurred.Assign(normal);
                    BlurBitmap(blurred, 2);
                    Opaque(blurred);
                    blurred.DrawToBitmap(canvas, x, g::kEffectTop);
                    continue;
                }
                TbsEffectBmp e = TbsEffectBmp::CreateFromHandle(normal.Handle());
                switch (i) {
                // 0.5 is the halfway point between the normal and the down face, here and in the
                // slide.
                case 0: e.Morph(to, 0.5); break;
                case 1: e.MorphLeftSlide(to, 0.5); break;
                case 2: e.GrayScale(); break;
                case 3: e.ChangeBrightness(0.5); break;
                case 4: e.Invert(); break;
                // Stands for i = 5, since 6 has already left the loop body above. A further effect
                // needs its own case, or it would be drawn as a split blur.
                default: e.SplitBlur(1); break;
                }
                e.Draw(canvas.DC(), x, g::kEffectTop);
            }
        }
    }

    // Caption texts with their light effects.
    HFONT big = CreateFont(-18, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(canvas.DC(), big);
    SetBkMode(canvas.DC(), TRANSPARENT);
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    // The letters take their colour from the DC and the glow takes its colour from an argument, so
    // the text colour is set anew before each call.
    SetTextColor(canvas.DC(), RGB(255, 255, 255));
    DrawGlowText(canvas.DC(), g::kGlowRect, "Glow text 发光", 3, RGB(40, 110, 200), 0, format);
    SetTextColor(canvas.DC(), RGB(20, 30, 50));
    // This routine is given UTF-16 text, hence the u prefix.
    DrawVistaGlowText(canvas.DC(), g::kVistaGlowRect, u"Vista glow text", RGB(255, 255, 255), format);
    SetTextColor(canvas.DC(), RGB(40, 70, 120));
    DrawReflectionText(canvas.DC(), g::kReflectionRect, "Reflection", RGB(40, 70, 120), 0, DT_LEFT | DT_SINGLELINE);
    SelectObject(canvas.DC(), old);
    DeleteObject(big);
    // DrawLabel has put the previous font back after each label, so this one is no longer selected
    // either.
    DeleteObject(small);
    // Done a second time because the drawing since the first call may have changed alpha values,
    // and main copies the pixels into the PNG as they are.
    Opaque(canvas);
}

// Points to the canvas in main and doesn't own it. It must be set before the window exists, since
// WM_PAINT reads it without a check.
TbsBitmap* g_canvas = nullptr;

// The picture is finished before the window opens, so painting is a plain copy. The timer and
// Escape both destroy the window, which posts the quit message and so ends the message loop in
// main.
LRESULT GalleryProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint also marks the window as painted. Without this pair WM_PAINT would be sent
        // again and again.
        HDC dc = BeginPaint(h, &ps);
        BitBlt(dc, 0, 0, g::kWidth, g::kHeight, g_canvas->DC(), 0, 0, SRCCOPY);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_TIMER: DestroyWindow(h); return 0;
    case WM_KEYDOWN:
        if (w == VK_ESCAPE) DestroyWindow(h);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(h, m, w, l);
    }
}

// Follows the Linux link to the running program and cuts off the file name: /opt/app/skingallery
// gives /opt/app. If the link can't be read, the text is "." and has no slash, so it is returned
// whole.
std::string ProgramFolder()
{
    char self[4096] = {};
    // readlink writes no closing zero, so its result is used as the length of the string.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(".");
    return dir.substr(0, dir.find_last_of('/'));
}

} // namespace

// These two pages stand outside the unnamed namespace so that they have external linkage. Their
// result becomes the exit code.
int RunMenusPage(const std::string& skins, int exitAfter);
int RunBasicPage(const std::string& skins, int exitAfter);

int main(int argc, char** argv)
{
    bool menus = false;
    bool basic = false;
    std::string skins = ProgramFolder() + "/SkinRes/Default";
    std::string png;
    int exitAfter = 0;
    for (int i = 1; i < argc; ++i) {
        // An option without its value fails this test and the ones below and ends in the usage
        // text, as does a page name other than the two known ones.
        if (std::strcmp(argv[i], "--skins") == 0 && i + 1 < argc) skins = argv[++i];
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) png = argv[++i];
        else if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc) exitAfter = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc && std::strcmp(argv[i + 1], "menus") == 0) {
            menus = true;
            ++i;
        } else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc && std::strcmp(argv[i + 1], "basic") == 0) {
            basic = true;
            ++i;
        } else {
            std::fprintf(stderr, "usage: skingallery [--skins DIR] [--png FILE] [--exit-after MS] [--page menus|basic]\n");
            return 2;
        }
    }
    // Both pages get only the folder and the time limit, so --png has no effect on them. If both
    // are asked for, menus wins.
    if (menus) return RunMenusPage(skins, exitAfter);
    if (basic) return RunBasicPage(skins, exitAfter);
    // Both skins are tried before either result is checked, so one run reports the faults of both
    // files.
    auto skin1 = LoadSkin(skins + "/skin1.skn");
    auto skin2 = LoadSkin(skins + "/skin2.skn");
    if (!skin1 || !skin2) return 1;

    TbsBitmap canvas;
    Paint(skin1->data, skin2->data, canvas);
    if (!png.empty()) {
        Image image;
        image.width = canvas.Width();
        image.height = canvas.Height();
        // Copies width times height pixels in one piece, which relies on the rows following each
        // other without gaps.
        image.pixels.assign(canvas.Bits(), canvas.Bits() + size_t(canvas.Width()) * size_t(canvas.Height()));
        if (!SavePng(image, png)) {
            std::fprintf(stderr, "skingallery: cannot write %s\n", png.c_str());
            return 1;
        }
        return 0;
    }

    g_canvas = &canvas;
    WNDCLASS wc;
    wc.lpfnWndProc = GalleryProc;
    wc.lpszClassName = "QuenloSkinGallery";
    RegisterClass(wc);
    // A popup window has no border or title bar, so its client area is exactly as large as the
    // picture.
    HWND main = CreateWindowEx(0, "QuenloSkinGallery", "Skin gallery", WS_POPUP, 0, 0, g::kWidth, g::kHeight, 0, 0, 0,
                               nullptr);
    if (!main) return 1;
    ShowWindow(main, SW_SHOW);
    // Without a positive time no timer is set, and the window stays until Escape is pressed or it
    // is closed from outside.
    if (exitAfter > 0) SetTimer(main, 1, static_cast<UINT>(exitAfter), nullptr);
    // Draws the first frame now, so that "ready" is printed only once it is on the display. The
    // flush sends the line out before the loop blocks.
    PaintAllNow();
    std::printf("ready %s\n", CurrentDriverName().c_str());
    std::fflush(stdout);
    return RunMessageLoop();
}
