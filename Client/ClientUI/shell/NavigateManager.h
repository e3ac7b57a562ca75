#pragma once
// The hall's navigation list of room categories, kept current from the
// service's navigation page.
//
// Every 30 seconds a worker (TThrdHTTP) fetches the page; the text is handed
// to the UI thread, parsed and merged into the list box item by item (new
// categories appended, changed ones updated in place, vanished ones removed),
// so the list neither flickers nor loses its scroll position.
//
// The page is a call of "response" with one JSON object as its argument:
//   response({"total":"1520","area":[{"itemid":1,"name":"...","kindid":0,
//             "imgid":2,"count":36,"url":"roomListNew.jsp?area=1"}]})
// Blanks around it and one ";" after it are accepted. The text is UTF-8, or
// CP936 when it is not valid UTF-8. Numbers may be JSON numbers or digit
// strings; an element whose itemid, kindid, imgid or count is not a whole
// 32-bit number, or whose name or url is not text, is skipped, and a repeated
// itemid keeps its first element. Names are cut to 50 bytes on a character
// boundary; addresses are kept whole. A page of any other shape changes
// nothing and is logged.
//
// The credentials go only to the service's own host (or an address relative
// to it), appended by concatenation, so a category address from the page can
// neither send them elsewhere nor play with a format.

#include "Client/ClientUI/core/ThrdHTTP.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <utility>
#include <vector>

class TbsSkinOfficeListBox;
class TbsSkinOfficeItem;
class TLabel;
class TTimer;

// One category of the list.
struct TNavigateItemRec {
    int32_t ItemID = 0;
    std::string Name; // CP936, at most 50 bytes
    int32_t KindID = 0;
    int32_t ImgID = 0; // picture number, 1 = first picture
    int32_t Count = 0; // users online; negative: not shown
    std::string URL;
    TbsSkinOfficeItem* ListItem = nullptr;
};

// What a navigation page says: the total online ("total" as text, absent
// when the page has none or it is not text), the categories in page order,
// and how many elements were skipped as malformed.
struct TNavigatePage {
    std::optional<std::string> Total;
    std::vector<std::unique_ptr<TNavigateItemRec>> Items;
    int Skipped = 0;
};
// False when ABody is not a call of "response" with one JSON object.
bool ParseNavigatePage(std::string_view ABody, TNavigatePage& APage);

// AURL of a category made absolute against the navigation page's address.
std::string ResolveNavigateURL(std::string_view APageURL, std::string_view AURL);
// The address to open for a category: resolved, and with "UserID" and
// "UserPass" appended ("?" or "&" as the address has no query yet or has one)
// when it is on the navigation page's own host.
std::string NavigateClickURL(std::string_view APageURL, std::string_view AURL, int32_t AUserID,
                             std::string_view APassMD5);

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
    // The same for the list's item at AIndex (the one the keys selected).
    std::string ItemURL(int AIndex, int32_t AUserID, const std::string& APassMD5) const;

    // A fetch's outcome, on the UI thread: a successful body is parsed and
    // merged; anything else leaves the list as it is.
    void ResultReceived(const std::string& ABody, bool ASuccess);
    // Parses a page into IncomingItems (and the total into the label); false
    // when the page has not the expected shape.
    bool ParseResponse(std::string_view ABody);
    // Brings the list box in line with IncomingItems and empties them.
    void MergeItems();

    const std::vector<std::unique_ptr<TNavigateItemRec>>& CurrentItems() const { return currentItems_; }
    const std::vector<std::unique_ptr<TNavigateItemRec>>& IncomingItems() const { return incomingItems_; }
    TTimer* RefreshTimer() const { return refreshTimer_.get(); }
    // After a refresh that changed the online counts (not after the first
    // page): other views of the counts follow.
    std::function<void()> OnCountsChanged;
    TThrdHTTP* Worker() const { return worker_; }

    static constexpr unsigned kRefreshInterval = 30000;
    static constexpr size_t kMaxNameBytes = 50;

private:
    void UpdateItem(const TNavigateItemRec& ANew, TNavigateItemRec& AOld, TbsSkinOfficeItem& AItem);
    void Request();

    TbsSkinOfficeListBox* list_;
    TLabel* count_;
    std::string pageURL_;
    std::vector<std::unique_ptr<TNavigateItemRec>> currentItems_;
    std::vector<std::unique_ptr<TNavigateItemRec>> incomingItems_;
    std::unique_ptr<TTimer> refreshTimer_;
    TThrdHTTP* worker_ = nullptr; // a TThread, freed through StopThread
};
