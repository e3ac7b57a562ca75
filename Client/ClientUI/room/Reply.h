#pragma once
// A list of ready-made chat phrases kept in "Reply.dat" in the user's folder:
// kind 0 the quick phrases (section "ShortCut"), kind 1 the auto replies
// (section "Auto"). Each phrase is chat wire text without its font wrapper.

#include <string>

#include "platform/components/Object.h"

class TStringList;
class TListView;
class TMenuItem;
class TPopupMenu;

class TReply : public TObject {
public:
    explicit TReply(int AKind);
    // For tests and other places: the same lists in another file.
    TReply(int AKind, const std::string& AFileName);
    ~TReply() override;

    // Replaces the list by the section's values in file order; a missing file
    // leaves the list as it is.
    void Load();
    // Rewrites the section as "1".."N" in list order; other sections stay.
    // Returns false (and leaves the file as it was) when it cannot be written.
    bool Save();
    std::string GetItem(int AIndex) const;
    void FillList(TListView* AView) const;
    bool SaveFromList(TListView* AView);
    // The phrases as radio items, then "-" and the edit command as last item.
    void FillMenu(TPopupMenu* AMenu) const;

    TStringList* Phrases() const { return phrases_; }
    const std::string& Section() const { return section_; }
    const std::string& FileName() const { return fileName_; }

    static constexpr const char* EditCaption = "编辑回复...";

private:
    std::string section_;
    std::string fileName_;
    TStringList* phrases_;
};
