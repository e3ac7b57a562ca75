#pragma once
// TMemo: a multi-line edit. Lines are the text's logical lines (split at
// CR LF, whatever word wrap shows on screen); changing a line rewrites the
// text. WordWrap and ScrollBars make the window again (keeping the text).
// Enter inserts a line break (WantReturns) and Tab a tab (WantTabs, off by
// default so that Tab moves the focus).

#include "platform/components/CustomEdit.h"
#include "platform/components/Strings.h"

#include <memory>

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TCustomEdit {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
    const char* ClassName() const override { return "TMemo"; }

    TStrings* Lines() { return lines_.get(); }
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);
    TScrollStyle GetScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    bool WantReturns = true;
    bool WantTabs = false;

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    std::unique_ptr<TStrings> lines_;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = TScrollStyle::ssNone;
};
