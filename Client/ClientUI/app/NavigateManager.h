#pragma once
// The hall's navigation list of room categories, kept current from the
// service's navigation page.
//
// FIXME: only the programming surface is here so far; fetching, parsing and
// merging follow.

#include <cstdint>
#include <string>

class TbsSkinOfficeListBox;
class TLabel;

class TNavigateManager {
public:
    // AList: the hall's list; ACount: the label of the total online count;
    // APageURL: the navigation page ("getLeftList.jsp" of the service).
    TNavigateManager(TbsSkinOfficeListBox* AList, TLabel* ACount, std::string APageURL);
    ~TNavigateManager();
    TNavigateManager(const TNavigateManager&) = delete;
    TNavigateManager& operator=(const TNavigateManager&) = delete;

    // First fetch and the 30-second refresh on.
    void Start();
    // One fetch.
    void Refresh();
    // The page to open for a click at (AX, AY) in the list's client
    // coordinates, with the user's credentials appended; empty when no item
    // is there.
    std::string ItemClickURL(int AX, int AY, int32_t AUserID, const std::string& APassMD5) const;

private:
    TbsSkinOfficeListBox* FList;
    TLabel* FCount;
    std::string FPageURL;
};
