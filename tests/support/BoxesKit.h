/*
 * Builds a form with list or combo boxes, drives them with mouse and keys, and collects their
 * events as text lines in one shared log. Controls are added first, then Show displays the form
 * and pumps. The input helpers pump before returning, so a test can check the log straight after.
 */
#pragma once
// Fixture for the skinned list and combo boxes: a form on the headless
// desktop, input at a control's client coordinates, time on the virtual
// clock, and a recorder of the events the boxes fire.

#include "SkinControlKit.h"

#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinListBox.h"

#include <string>
#include <vector>

namespace boxes {

class BoxesTest : public skinctl::SkinControlTest {
protected:
    TForm* form = nullptr;
    std::vector<std::string> log;

    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = NewForm(400, 300);
    }
    template <class T>
    T* Add(int x, int y, int w, int h)
    {
        // The form is passed as owner, so tests don't delete the control themselves.
        auto* c = new T(form);
        c->SetParent(form);
        c->SetBounds(x, y, w, h);
        return c;
    }
    TbsSkinComboBox* Combo(std::initializer_list<const char*> items, int x = 10, int y = 10)
    {
        auto* c = Add<TbsSkinComboBox>(x, y, 120, 20);
        for (const char* s : items) c->Items()->Add(s);
        return c;
    }
    void Record(TbsSkinCustomComboBox* c)
    {
        c->OnClick = [this](TObject*) { log.push_back("click"); };
        // Reads the text when the event fires, so picking "b" logs "change b".
        c->OnChange = [this, c](TObject*) { log.push_back("change " + c->GetText()); };
        c->OnCloseUp = [this](TObject*) { log.push_back("closeup"); };
        c->OnDropDown = [this](TObject*) { log.push_back("dropdown"); };
    }
    void Show()
    {
        form->Show();
        Pump();
    }
    void Run(uint32_t ms)
    {
        // From tick 1000, Run(300) pumps until the clock reads 1300 or more; the loop ends only if
        // pumping advances it.
        const uint32_t end = win::GetTickCount() + ms;
        while (win::GetTickCount() < end) Pump();
    }
    void Down(TControl* c, win::POINT p)
    {
        const win::POINT s = At(c, p);
        win::headless::MoveMouse(s.x, s.y);
        // Lets the control handle the move before the press arrives.
        Pump();
        win::headless::MouseDown(s.x, s.y);
        Pump();
    }
    void Move(TControl* c, win::POINT p)
    {
        const win::POINT s = At(c, p);
        win::headless::MoveMouse(s.x, s.y);
        Pump();
    }
    // Sends no move first, so a drag needs Move before it.
    void Up(TControl* c, win::POINT p)
    {
        const win::POINT s = At(c, p);
        win::headless::MouseUp(s.x, s.y);
        Pump();
    }
    void AltKey(win::UINT vk)
    {
        win::headless::KeyDown(win::VK_MENU);
        win::headless::Key(vk);
        win::headless::KeyUp(win::VK_MENU);
        Pump();
    }
};

} // namespace boxes
