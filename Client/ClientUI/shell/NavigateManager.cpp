/*
 * Fetches one page again and again, reads it into category records and brings the hall's list box
 * in line with them. Start or a timer tick asks the worker for the page; its answer passes through
 * ResultReceived, ParseResponse and MergeItems. New records wait in incomingItems_, while
 * currentItems_ owns those on show, each tied to its list item by pointer. A click goes the other
 * way, from list item to record to full address. Parsing and address building are free functions
 * that touch no list.
 */
#include "Client/ClientUI/shell/NavigateManager.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "platform/components/Label.h"
#include "platform/components/SysUtils.h"
#include "platform/components/Timer.h"
#include "platform/win/Encoding.h"
#include "skin/controls/bsSkinExCtrls.h"

#include <json-c/json.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

struct JsonFree {
    void operator()(json_object* AObject) const { json_object_put(AObject); }
};
using TJsonPtr = std::unique_ptr<json_object, JsonFree>;

// The whole of AText as one JSON value, or nullptr. Strings must be UTF-8.
TJsonPtr ParseJson(std::string_view AText, bool* ABadUtf8)
{
    json_tokener* tok = json_tokener_new();
    if (!tok) return nullptr;
    json_tokener_set_flags(tok, JSON_TOKENER_VALIDATE_UTF8);
    TJsonPtr value(json_tokener_parse_ex(tok, AText.data(), static_cast<int>(AText.size())));
    const json_tokener_error err = json_tokener_get_error(tok);
    const size_t end = json_tokener_get_parse_end(tok);
    json_tokener_free(tok);
    *ABadUtf8 = err == json_tokener_error_parse_utf8_string;
    // Text left over after the value is refused as well: "{} x" holds a valid object but ends too
    // early. The smart pointer frees whatever was read.
    if (err != json_tokener_success || end != AText.size()) return nullptr;
    return value;
}

// Accepts 36, 36.0 and "36" alike; 36.5, "36x", "+36" and 2147483648 give no value. The range is
// checked before each cast, since converting a double outside the range of int32_t is undefined.
std::optional<int32_t> WholeNumber(json_object* AValue)
{
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    switch (json_object_get_type(AValue)) {
    case json_type_int: {
        errno = 0;
        const int64_t v = json_object_get_int64(AValue);
        if (errno == 0 && v >= lo && v <= hi) return static_cast<int32_t>(v);
        return std::nullopt;
    }
    case json_type_double: {
        const double d = json_object_get_double(AValue);
        if (std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi) return static_cast<int32_t>(d);
        return std::nullopt;
    }
    case json_type_string: {
        const std::string_view s(json_object_get_string(AValue), json_object_get_string_len(AValue));
        int32_t v = 0;
        if (s.empty() || s[0] == '+') return std::nullopt;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
        return v;
    }
    default:
        return std::nullopt;
    }
}

// A value read as text (CP936): absent or null is empty; objects and arrays
// are not text.
std::optional<std::string> TextValue(json_object* AValue)
{
    switch (json_object_get_type(AValue)) {
    case json_type_null:
        return std::string();
    case json_type_object:
    case json_type_array:
        return std::nullopt;
    default:
        return win::Utf8ToAnsi(json_object_get_string(AValue));
    }
}

// A missing name and a JSON null both come back as nullptr, which json-c reports as the null type.
// WholeNumber refuses that and TextValue makes it empty text, so a category may lack a name but
// not an itemid.
json_object* Field(json_object* AObject, const char* AName)
{
    json_object* v = nullptr;
    return json_object_object_get_ex(AObject, AName, &v) ? v : nullptr;
}

// The first AMax bytes at most, never half a double-byte character.
std::string CutAtCharacter(std::string_view AText, size_t AMax)
{
    // Steps by whole characters. One single-byte character followed by 25 double-byte ones is 51
    // bytes; with a limit of 50 the loop stops at 49, as the next character would end at 51.
    size_t n = 0;
    while (n < AText.size()) {
        const size_t len = win::CharLen(AText, n);
        if (n + len > AMax) break;
        n += len;
    }
    return std::string(AText.substr(0, n));
}

std::string CountCaption(int32_t ACount)
{
    return ACount < 0 ? std::string() : "当前在线人数:" + IntToStr(ACount);
}

// Picture numbers start at 1 and image indexes at 0, so 1 gives 0 and 0 gives -1, no picture. The
// smallest value is caught first because subtracting 1 from it would overflow.
int ImageIndexOf(int32_t AImgID)
{
    return AImgID == std::numeric_limits<int32_t>::min() ? -1 : AImgID - 1;
}

// "scheme://authority" of an absolute address, empty for anything else.
std::string_view Origin(std::string_view AURL)
{
    const size_t sep = AURL.find("://");
    if (sep == std::string_view::npos) return {};
    // The search starts behind "://", or its own slashes would end the authority at once. With no
    // later delimiter the whole address is the origin.
    const size_t end = AURL.find_first_of("/?#", sep + 3);
    return AURL.substr(0, end);
}

// The characters before the first colon must form a scheme name that begins with a letter. In
// "list.jsp?t=1:2" the "?" comes before the colon, so the address counts as relative.
bool HasScheme(std::string_view AURL)
{
    const size_t colon = AURL.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = AURL[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
    }
    return true;
}

} // namespace

std::string ResolveNavigateURL(std::string_view APageURL, std::string_view AURL)
{
    if (HasScheme(AURL)) return std::string(AURL);
    const std::string_view origin = Origin(APageURL);
    if (origin.empty()) return std::string(AURL);
    // "//host/x" lacks just the scheme, so the page's "scheme:" goes in front. This test must
    // precede the one for a single slash, which would match it too.
    if (AURL.substr(0, 2) == "//") return std::string(origin.substr(0, origin.find(':') + 1)) + std::string(AURL);
    if (!AURL.empty() && AURL[0] == '/') return std::string(origin) + std::string(AURL);
    std::string_view folder = APageURL.substr(0, APageURL.find_first_of("?#", origin.size()));
    folder = folder.substr(0, std::max(folder.rfind('/') + 1, origin.size()));
    std::string out(folder);
    if (folder.size() == origin.size()) out += '/';
    return out + std::string(AURL);
}

std::string NavigateClickURL(std::string_view APageURL, std::string_view AURL, int32_t AUserID,
                             std::string_view APassMD5)
{
    std::string url = ResolveNavigateURL(APageURL, AURL);
    // Compared after resolving, so relative addresses match the page. The origin holds scheme,
    // host and port together; a difference in any of them returns the address without credentials.
    const std::string_view origin = Origin(url);
    if (origin.empty() || !win::AnsiSameText(origin, Origin(APageURL))) return url;
    // Credentials go in before any "#", since a fragment is not sent to the server.
    // "list.jsp?area=1#top" becomes "list.jsp?area=1&UserID=7&UserPass=...#top". A "?" inside the
    // fragment does not count as a query.
    const size_t fragment = std::min(url.find('#'), url.size());
    const bool hasQuery = url.find('?') < fragment;
    const std::string credentials = std::string(hasQuery ? "&" : "?") + "UserID=" + IntToStr(AUserID) +
                                    "&UserPass=" + PercentEncode(APassMD5);
    url.insert(fragment, credentials);
    return url;
}

namespace {

// The handler of "response": the total and the categories of its argument.
void ReadNavigateList(json_object* AObject, TNavigatePage& APage)
{
    if (json_object* total = Field(AObject, "total")) APage.Total = TextValue(total);
    json_object* area = Field(AObject, "area");
    // The total has been read by now, so a page without the array still updates the label, while
    // MergeItems leaves the list alone.
    if (json_object_get_type(area) != json_type_array) return;
    const size_t n = json_object_array_length(area);
    for (size_t i = 0; i < n; ++i) {
        json_object* element = json_object_array_get_idx(area, i);
        if (json_object_get_type(element) != json_type_object) {
            ++APage.Skipped;
            continue;
        }
        // All six fields are read before the record is made, so a malformed element adds nothing
        // but its count in Skipped.
        const auto itemID = WholeNumber(Field(element, "itemid"));
        const auto kindID = WholeNumber(Field(element, "kindid"));
        const auto imgID = WholeNumber(Field(element, "imgid"));
        const auto count = WholeNumber(Field(element, "count"));
        const auto name = TextValue(Field(element, "name"));
        const auto url = TextValue(Field(element, "url"));
        if (!itemID || !kindID || !imgID || !count || !name || !url) {
            ++APage.Skipped;
            continue;
        }
        // A repeated id keeps its first element.
        if (std::any_of(APage.Items.begin(), APage.Items.end(), [&](const auto& r) { return r->ItemID == *itemID; }))
            continue;
        auto rec = std::make_unique<TNavigateItemRec>();
        rec->ItemID = *itemID;
        rec->Name = CutAtCharacter(*name, TNavigateManager::kMaxNameBytes);
        rec->KindID = *kindID;
        rec->ImgID = *imgID;
        rec->Count = *count;
        rec->URL = *url;
        APage.Items.push_back(std::move(rec));
    }
}

} // namespace

bool ParseNavigatePage(std::string_view ABody, TNavigatePage& APage)
{
    APage = TNavigatePage();
    if (ABody.size() > TThrdHTTP::kMaxBody) return false;
    std::string text = Trim(ABody);
    if (!text.empty() && text.back() == ';') text = TrimRight(text.substr(0, text.size() - 1));
    constexpr std::string_view head = "response(";
    // The extra 1 makes room for the closing bracket, so the length taken below cannot go under
    // zero. "response()" passes here with an empty argument, which the parser then refuses.
    if (text.size() < head.size() + 1 || text.compare(0, head.size(), head) != 0 || text.back() != ')')
        return false;
    const std::string inner = Trim(std::string_view(text).substr(head.size(), text.size() - head.size() - 1));
    bool badUtf8 = false;
    TJsonPtr root = ParseJson(inner, &badUtf8);
    // A page in the service's own code page: GBK trail bytes may be "",
    // so it is converted before the parser sees it.
    if (!root && badUtf8) root = ParseJson(win::AnsiToUtf8(inner), &badUtf8);
    if (!root || json_object_get_type(root.get()) != json_type_object) return false;
    ReadNavigateList(root.get(), APage);
    return true;
}

TNavigateManager::TNavigateManager(TbsSkinOfficeListBox* AList, TLabel* ACount, std::string APageURL)
    : list_(AList), count_(ACount), pageURL_(std::move(APageURL)), refreshTimer_(std::make_unique<TTimer>(nullptr))
{
    // Off until Start, so creating the manager fetches nothing by itself.
    refreshTimer_->SetEnabled(false);
    refreshTimer_->SetInterval(kRefreshInterval);
    refreshTimer_->SetOnTimer([this](TObject*) { Refresh(); });
    worker_ = TThread::Create<TThrdHTTP>();
    worker_->OnResult = [this](const std::string& ABody, bool ASuccess) { ResultReceived(ABody, ASuccess); };
}

TNavigateManager::~TNavigateManager()
{
    // The worker goes first: a delivery it has pending is dropped, so nothing
    // reaches the lists while they are freed.
    TThread* worker = worker_;
    // Cleared before the stop, so a Request made meanwhile finds no worker and does nothing.
    worker_ = nullptr;
    StopThread(worker);
    refreshTimer_.reset();
}

void TNavigateManager::Request()
{
    if (worker_) worker_->Request(pageURL_);
}

void TNavigateManager::Start()
{
    Request();
    refreshTimer_->SetEnabled(true);
}

void TNavigateManager::Refresh()
{
    Request();
}

// Exceptions end here with a log entry, and incomingItems_ is emptied on every path past the first
// test.
void TNavigateManager::ResultReceived(const std::string& ABody, bool ASuccess)
{
    if (!ASuccess) return;
    try {
        // The counts as shown before, to tell whether the page changed them.
        const auto counts = [this] {
            std::vector<std::pair<int32_t, int32_t>> out;
            for (const auto& r : currentItems_) out.emplace_back(r->ItemID, r->Count);
            return std::make_pair(count_ ? count_->GetCaption() : std::string(), out);
        };
        // Taken before ParseResponse, which already writes the new total into the label.
        const auto before = counts();
        if (ParseResponse(ABody)) {
            // Has to be read before MergeItems fills the list. While no category has been shown
            // yet, even a changed total raises no event.
            const bool first = currentItems_.empty();
            MergeItems();
            if (!first && counts() != before && OnCountsChanged) OnCountsChanged();
        } else
            WriteLog("Navigation list: the page is not a response object; the list is kept");
    } catch (const std::exception& e) {
        WriteLog(std::string("Navigation list: ") + e.what());
    }
    incomingItems_.clear();
}

bool TNavigateManager::ParseResponse(std::string_view ABody)
{
    // Emptied first, so a refused page leaves no records of an earlier one to merge.
    incomingItems_.clear();
    TNavigatePage page;
    if (!ParseNavigatePage(ABody, page)) return false;
    if (page.Total && count_) count_->SetCaption(*page.Total);
    if (page.Skipped > 0) WriteLog("Navigation list: " + IntToStr(page.Skipped) + " malformed categories skipped");
    incomingItems_ = std::move(page.Items);
    return true;
}

void TNavigateManager::MergeItems()
{
    // A page with no usable category keeps the present list instead of clearing it.
    if (incomingItems_.empty() || !list_) return;
    TbsSkinOfficeItems* items = list_->Items();
    items->BeginUpdate();
    try {
        for (size_t i = 0; i < incomingItems_.size(); ++i) {
            const TNavigateItemRec& incoming = *incomingItems_[i];
            auto current = std::find_if(currentItems_.begin(), currentItems_.end(),
                                        [&](const auto& r) { return r->ItemID == incoming.ItemID; });
            if (current != currentItems_.end()) {
                // The item is looked up by address before it is used, because it may have been
                // deleted from the list box and the pointer would then dangle.
                if (items->IndexOf((*current)->ListItem) >= 0) {
                    UpdateItem(incoming, **current, *(*current)->ListItem);
                    continue;
                }
                currentItems_.erase(current); // its item was taken out of the list: shown anew
            }
            auto rec = std::make_unique<TNavigateItemRec>(incoming);
            TbsSkinOfficeItem* item = items->Add();
            item->SetCaption(CountCaption(rec->Count));
            item->SetTitle(rec->Name);
            item->SetImageIndex(ImageIndexOf(rec->ImgID));
            // The record lives on the heap, so this address holds while the vector moves its
            // pointers about, until the record is erased.
            item->SetData(reinterpret_cast<intptr_t>(rec.get()));
            rec->ListItem = item;
            // Records follow the page's order while the box appends. With 1 and 2 on show and a
            // page of 3, 1, 2, the records become 3, 1, 2 but the box shows 1, 2, 3. An index into
            // one is thus no index into the other.
            currentItems_.insert(currentItems_.begin() + static_cast<std::ptrdiff_t>(std::min(i, currentItems_.size())),
                                 std::move(rec));
        }
        // Runs backwards, so erasing record k does not shift those still to be checked.
        for (size_t k = currentItems_.size(); k-- > 0;) {
            const int32_t id = currentItems_[k]->ItemID;
            if (std::any_of(incomingItems_.begin(), incomingItems_.end(),
                            [&](const auto& r) { return r->ItemID == id; }))
                continue;
            // Looked up by address: an item someone else deleted is not touched.
            const int index = items->IndexOf(currentItems_[k]->ListItem);
            if (index >= 0) items->Delete(index);
            currentItems_.erase(currentItems_.begin() + static_cast<std::ptrdiff_t>(k));
        }
    } catch (...) {
        // Pairs the BeginUpdate above before the exception goes on to the caller.
        items->EndUpdate();
        incomingItems_.clear();
        throw;
    }
    items->EndUpdate();
    incomingItems_.clear();
}

// Writes to the list item only where a shown value differs, so an unchanged category causes no
// redraw. The address is not displayed and changes in the record alone.
void TNavigateManager::UpdateItem(const TNavigateItemRec& ANew, TNavigateItemRec& AOld, TbsSkinOfficeItem& AItem)
{
    if (ANew.Name != AOld.Name) {
        AOld.Name = ANew.Name;
        AItem.SetTitle(AOld.Name);
    }
    if (static_cast<uint16_t>(ANew.ImgID) != static_cast<uint16_t>(AOld.ImgID)) {
        AOld.ImgID = ANew.ImgID;
        AItem.SetImageIndex(ImageIndexOf(AOld.ImgID));
    }
    if (ANew.Count != AOld.Count) {
        AOld.Count = ANew.Count;
        AItem.SetCaption(CountCaption(AOld.Count));
    }
    if (ANew.URL != AOld.URL) AOld.URL = ANew.URL;
}

std::string TNavigateManager::ItemClickURL(int AX, int AY, int32_t AUserID, const std::string& APassMD5) const
{
    if (!list_) return {};
    return ItemURL(list_->ItemAtPos(AX, AY), AUserID, APassMD5);
}

std::string TNavigateManager::ItemURL(int AIndex, int32_t AUserID, const std::string& APassMD5) const
{
    // This range check also covers ItemClickURL, which passes on whatever index the list reports
    // for the point.
    if (!list_ || AIndex < 0 || AIndex >= list_->Items()->Count()) return {};
    const int index = AIndex;
    const TbsSkinOfficeItem* item = list_->Items()->GetItem(index);
    // Matched by item pointer, since records and list items can stand in different orders.
    const auto rec = std::find_if(currentItems_.begin(), currentItems_.end(),
                                  [&](const auto& r) { return r->ListItem == item; });
    // An empty address must stop here: NavigateClickURL would resolve it to the page's own folder
    // and add the credentials.
    if (rec == currentItems_.end() || (*rec)->URL.empty()) return {};
    return NavigateClickURL(pageURL_, (*rec)->URL, AUserID, APassMD5);
}
