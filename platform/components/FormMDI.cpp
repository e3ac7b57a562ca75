// MDI of the forms: the parent's client window and its children.

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/win/Window.h"

#include <algorithm>

using namespace win;

namespace {

// The window that holds an MDI parent's children: the client area its
// aligned controls leave, in the application workspace colour.
class TMDIClient : public TWinControl {
public:
    explicit TMDIClient(TComponent* owner) : TWinControl(owner) { SetColor(clAppWorkSpace); }
    const char* ClassName() const override { return "TMDIClient"; }

protected:
    void CreateParams(TCreateParams& p) override
    {
        TWinControl::CreateParams(p);
        p.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    }

    // A press anywhere on a child (its frame or its controls) makes it the
    // active child: the parent window is already active, so the press
    // reaches the child only as the notice its ancestors get.
    void WndProc(TMessage& m) override
    {
        if (m.Msg == WM_PARENTNOTIFY) {
            const UINT what = LOWORD(m.WParam);
            if (what == WM_LBUTTONDOWN || what == WM_RBUTTONDOWN || what == WM_MBUTTONDOWN) {
                const POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
                auto* child = dynamic_cast<TCustomForm*>(FindControl(ChildWindowFromPoint(Handle(), p)));
                if (child && child->MDIParent()) child->MDIParent()->ActivateMDIChild(child);
            }
        }
        TWinControl::WndProc(m);
    }
};

} // namespace

void TCustomForm::MDIChildParams(TCreateParams& p)
{
    TCustomForm* main = Application->MainForm;
    if (!main || main == this || main->formStyle_ != TFormStyle::fsMDIForm) return;
    main->HandleNeeded();
    if (!main->mdiClient_) return;
    p.WndParent = main->mdiClient_->Handle();
    p.Style = (p.Style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS;
    p.ExStyle = (p.ExStyle & ~WS_EX_TOPMOST) | WS_EX_MDICHILD;
}

void TCustomForm::AttachMDI()
{
    if (formStyle_ == TFormStyle::fsMDIForm && !mdiClient_) {
        mdiClient_ = new TMDIClient(this);
        mdiClient_->SetAlign(TAlign::alClient);
        mdiClient_->SetParent(this);
        mdiClient_->HandleNeeded();
    }
    if (formStyle_ != TFormStyle::fsMDIChild || mdiParent_) return;
    const HWND parent = GetParent(Handle());
    TCustomForm* main = Application->MainForm;
    if (!main || !main->mdiClient_ || !main->mdiClient_->HandleAllocated() || parent != main->mdiClient_->Handle())
        return;
    mdiParent_ = main;
    main->mdiChildren_.push_back(this);
}

void TCustomForm::DetachMDI()
{
    for (TCustomForm* child : mdiChildren_) child->mdiParent_ = nullptr;
    mdiChildren_.clear();
    activeMDIChild_ = nullptr;
    if (!mdiParent_) return;
    TCustomForm* parent = mdiParent_;
    mdiParent_ = nullptr;
    auto& list = parent->mdiChildren_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (parent->activeMDIChild_ == this) {
        parent->activeMDIChild_ = nullptr;
        parent->MDIChildHidden();
    }
}

void TCustomForm::MDIChildHidden()
{
    // The parent itself asks after a child went: the last visible child
    // made takes over.
    TCustomForm* parent = mdiParent_ ? mdiParent_ : this;
    if (mdiParent_ && parent->activeMDIChild_ != this) return;
    TCustomForm* next = nullptr;
    for (auto it = parent->mdiChildren_.rbegin(); it != parent->mdiChildren_.rend() && !next; ++it)
        if (*it != this && (*it)->GetVisible()) next = *it;
    if (mdiParent_ || next) parent->ActivateMDIChild(next);
}

void TCustomForm::ActivateMDIChild(TCustomForm* child)
{
    if (child && child->mdiParent_ != this) return;
    if (child && child->HandleAllocated())
        SetWindowPos(child->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (child == activeMDIChild_) return;
    TCustomForm* old = activeMDIChild_;
    activeMDIChild_ = child;
    if (old && old->HandleAllocated()) SendMessage(old->Handle(), WM_NCACTIVATE, FALSE, 0);
    if (child && child->HandleAllocated()) SendMessage(child->Handle(), WM_NCACTIVATE, TRUE, 0);
}
