/*
 * Shows the chat lines and turns clicks on their links into actions for the owner. AppendHtml
 * passes each line through PlaceLinks, which swaps the addresses it accepts for generated keys and
 * strips the rest, so the page itself never carries an action. A click or a right press looks its
 * key up with ActionOf. Lines are numbered by lineSerial_, and firstHeld_ marks the oldest one
 * still in the view; keys, node counts and replay texts are all kept in line order and must move
 * together when the view is trimmed or cleared.
 */
#include "Client/ClientUI/room/HtmlChatView.h"

#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/html/HtmlContainer.h"
#include "platform/html/HtmlView.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Encoding.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"

#include <charconv>
#include <cstdio>
#include <vector>

using namespace win;

TMsgArray::TMsgArray() = default;

int TMsgArray::Add(const std::string& S)
{
    // Makes room before adding, so a full list of 3 drops its oldest, stays at 3 and returns index
    // 2. A Capacity of 0 means no limit.
    if (Capacity > 0 && Count() >= Capacity) Delete(0);
    return TStringList::Add(S);
}

bool ParseUserLink(const std::string& AHref, int32_t& AID, std::string& ANickName)
{
    AID = 0;
    ANickName.clear();
    if (AHref.compare(0, 3, "id:") != 0) return false;
    const size_t colon = AHref.find(':', 3);
    const std::string id = AHref.substr(3, colon == std::string::npos ? std::string::npos : colon - 3);
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), v);
    // The whole id part must be a number: "id:42:Tom" gives 42 and "Tom", while "id:4x:Tom" leaves
    // the id at 0. The result is still true, since it only tells that the address is a user link.
    // Anything after the second colon, further colons included, belongs to the nickname.
    if (ec == std::errc() && end == id.data() + id.size()) AID = v;
    if (colon != std::string::npos) ANickName = AHref.substr(colon + 1);
    return true;
}

bool IsProgramPicture(const std::string& AUrl)
{
    if (html::IsHttpUrl(AUrl) || gAppPath.empty()) return false;
    std::string root = html::ResolveUrl(gAppPath, "");
    // The closing slash makes the prefix test stop at a whole folder name; without it a root
    // ending in "app" would also match a neighbour called "app2".
    if (root.empty() || root.back() != '/') root += '/';
    if (AUrl.compare(0, root.size(), root) != 0) return false;
    // No climbing out of the folder.
    const std::string rest = "/" + AUrl.substr(root.size()) + "/";
    // The slashes added at both ends let this one search find a ".." at the start, in the middle
    // or at the end of the path.
    return rest.find("/../") == std::string::npos;
}

THtmlChatView::THtmlChatView(TComponent* owner) : TPanel(owner)
{
    SetBevelOuter(TPanelBevel::bvNone);
    SetCaption("");
    wb = new THtmlView(this);
    wb->SetParent(this);
    wb->SetAlign(TAlign::alClient);
    wb->SetImageFilter(IsProgramPicture);
    // A line may be one long word (the send rules allow 700 bytes without a
    // blank): it wraps, so the newest line still shows whole at the bottom.
    wb->SetWrapLongWords(true);
    wb->OnNavigateComplete2 = [](TObject*, const std::string&) {}; // nothing to do
    wb->OnContextMenu = [](TObject*, POINT, bool& handled) { handled = true; };

    ViewMenu = new TPopupMenu(this);
    auto add = [](TMenu* menu, const std::string& caption, TNotifyEvent click) {
        auto* it = new TMenuItem(menu);
        it->Caption = caption;
        it->OnClick = std::move(click);
        menu->Items()->Add(it);
        return it;
    };
    miSelectAll = add(ViewMenu, "全选(Ctrl+A)", [this](TObject* s) { MISelectAllOnClick(s); });
    miCopy = add(ViewMenu, "复制(Ctrl+C)", [this](TObject* s) { MICopyOnClick(s); });
    miClear = add(ViewMenu, "清除(Ctrl+Q)", [this](TObject* s) { MIClearOnClick(s); });
    UserMenu = new TPopupMenu(this);
    add(UserMenu, "复制昵称", [this](TObject* s) { MICopyName(s); });
    add(UserMenu, "复制ID", [this](TObject* s) { MICopyID(s); });
    add(UserMenu, "-", nullptr);
    add(UserMenu, "选中赠送用户", [this](TObject* s) { MISelectToGift(s); });
    add(UserMenu, "选中聊天对象", [this](TObject* s) { MISelectToChat(s); });
    add(UserMenu, "用户定位", [this](TObject* s) { MIFindInUserlist(s); });
}

THtmlChatView::~THtmlChatView()
{
    if (wb) {
        // The browser is owned by this panel and goes after this body has run, so the handler that
        // captured this must not be left on it.
        wb->OnBeforeNavigate2 = nullptr;
        wb->OnNavigateComplete2 = nullptr;
    }
}

void THtmlChatView::InitBrowser(const std::string&, bool)
{
    // Navigated before the handler is set, because that handler cancels every navigation it sees.
    wb->Navigate("about:blank");
    wb->OnBeforeNavigate2 = [this](TObject*, const std::string& url, bool& cancel) {
        WBViewOnBeforeNavigate2(url, cancel);
    };
    LoadTemplate();
}

void THtmlChatView::LoadTemplate()
{
    TResDLL pack(gAppPath + kResPackFileName);
    // If the pack has no such page, the blank one stays and lines are appended to that.
    if (auto page = pack.GetResBytes("template", "html")) wb->LoadFromString(*page);
}

void THtmlChatView::WBViewOnBeforeNavigate2(const std::string& URL, bool& Cancel)
{
    // The browser never leaves the page. The owner gets the address stored for the key, and an
    // address that is no known key does nothing.
    Cancel = true;
    const std::string action = ActionOf(URL);
    if (!action.empty() && OnSelect) OnSelect(action);
}

std::string THtmlChatView::ActionOf(const std::string& AHref) const
{
    const auto it = actions_.find(AHref);
    return it == actions_.end() || it->second.Line < firstHeld_ ? std::string() : it->second.URL;
}

std::string THtmlChatView::NewActionKey(const std::string& AURL)
{
    char key[24];
    std::snprintf(key, sizeof key, "act:%016llx", static_cast<unsigned long long>(keys_()));
    // Stamped with lineSerial_ before AppendHtml raises it, so this is the number of the line
    // being placed.
    actions_[key] = TAction{AURL, lineSerial_};
    return key;
}

void THtmlChatView::ForgetTrimmedKeys(int ALines)
{
    for (int i = 0; i < ALines && lineSerial_ - lineKeys_.size() < firstHeld_; ++i) {
        for (const std::string& key : lineKeys_.front()) actions_.erase(key);
        lineKeys_.pop_front();
    }
}

namespace {

// Every anchor, and every element with an address, at or under n (an
// anchor whose address the parser took still draws as a link).
void LinksUnder(html::Node* n, std::vector<html::Node*>& out)
{
    if (!n->IsElement()) return;
    if (n->Attr("href") || n->tag == "a") out.push_back(n);
    for (auto& c : n->children) LinksUnder(c.get(), out);
}

bool StartsWithNoCase(const std::string& s, std::string_view prefix)
{
    // The prefix has to be given in lower case, since only s is lowered.
    return s.size() >= prefix.size() && win::AsciiLowerCase(s.substr(0, prefix.size())) == prefix;
}

// The user id of "rm:<action>_<id>", 0 when there is none.
int32_t MicRequestID(const std::string& AURL)
{
    const size_t bar = AURL.find('_');
    if (bar == std::string::npos) return 0;
    return static_cast<int32_t>(StrToIntDef(AURL.substr(bar + 1), 0));
}

} // namespace

std::string THtmlChatView::PlaceLinks(const std::string& AHtml, TLineLinks ALinks, std::vector<std::string>& AKeys)
{
    // Most lines hold no anchor at all: they go as they are.
    const std::string lower = win::AsciiLowerCase(AHtml);
    if (lower.find("href") == std::string::npos && lower.find("<a") == std::string::npos) return AHtml;
    html::Document line;
    html::Node* body = line.Body();
    line.SetInnerHtml(body, AHtml, html::Markup::Outside);
    // The service writes its own links first and the sender's text after the
    // first "：" of the line's top level; a mic request is a line of its own
    // that starts with its element "action_<id>".
    static const std::string kColon = win::AnsiToUtf8("：");
    // While head is true a link may be kept. For a service line it drops at the first top-level
    // text holding the colon, and the elements after that lose their links. In "<a
    // href=id:5>Tom</a>：<a href=id:6>x</a>" the first link stays and the second becomes plain
    // text. Program lines keep head to the end, and None starts without it.
    bool head = ALinks != TLineLinks::None;
    for (size_t i = 0; i < body->children.size(); ++i) {
        html::Node* top = body->children[i].get();
        if (!top->IsElement()) {
            if (ALinks == TLineLinks::Service && top->kind == html::Node::Kind::Text &&
                top->text.find(kColon) != std::string::npos)
                head = false;
            continue;
        }
        const std::string* topID = top->Attr("id");
        std::vector<html::Node*> links;
        LinksUnder(top, links);
        for (html::Node* a : links) {
            const std::string* href = a->Attr("href");
            const std::string url = href ? win::Utf8ToAnsi(*href) : std::string();
            bool keep = head && ALinks == TLineLinks::Program;
            // A mic request needs its own element first in the line, with matching ids: "rm:x_12"
            // is kept only inside a leading span whose id is "action_12".
            if (head && ALinks == TLineLinks::Service) {
                if (StartsWithNoCase(url, "id:"))
                    keep = true;
                else if (StartsWithNoCase(url, "rm:"))
                    keep = i == 0 && top->tag == "span" && topID && MicRequestID(url) > 0 &&
                           *topID == "action_" + std::to_string(MicRequestID(url));
            }
            if (keep && href) {
                // The real address goes into actions_ and the page gets only the key. The key is
                // also listed for the line so that it can be erased with it.
                AKeys.push_back(NewActionKey(url));
                line.SetAttribute(a, "href", AKeys.back());
            } else {
                // Shown as the text it is, not as a link that does nothing.
                line.RemoveAttribute(a, "href");
                if (a->tag == "a") a->tag = "span";
            }
        }
    }
    return line.InnerHtml(body);
}

void THtmlChatView::AppendHtml(const std::string& AHtml, TLineLinks ALinks)
{
    html::Document& doc = wb->Document();
    if (!doc.Body()) return;
    if (appendCount_ > kMaxLines - 1) {
        // The view starts again from its last lines. When it still holds
        // them they stay as they are (parsed and laid out) and only what came
        // before goes; else they are written again.
        size_t kept = 0;
        // Counts the top-level nodes of the lines to keep: three lines of 2, 1 and 3 nodes make 6,
        // so of 50 nodes in the body the first 44 are removed.
        for (size_t n : lineNodes_) kept += n;
        const size_t held = doc.Body()->children.size();
        if (lineNodes_.size() == static_cast<size_t>(replay_.Count()) && kept <= held) {
            doc.RemoveBodyFront(held - kept);
        } else {
            ClearBody();
            for (int i = 0; i < replay_.Count(); ++i) InsertLine(replay_.Strings(i));
        }
        // Counts only the lines added since this trim, so the view can grow to the replayed lines
        // plus kMaxLines before it is trimmed again.
        appendCount_ = 0;
        firstHeld_ = lineSerial_ - static_cast<uint64_t>(replay_.Count());
    }
    // Each call adds one key list and drops up to two, so the backlog left by a trim shrinks over
    // the next lines instead of being cleared in one go.
    ForgetTrimmedKeys(2);
    std::vector<std::string> keys;
    const std::string placed = PlaceLinks(AHtml, ALinks, keys);
    ++appendCount_;
    // The placed text is stored, not AHtml: a replay then shows the same keys, and links refused
    // once are not judged again. It must be added before InsertLine, which cuts lineNodes_ to the
    // replay count and would otherwise drop the new line's own entry.
    replay_.Add(placed);
    lineKeys_.push_back(std::move(keys));
    ++lineSerial_;
    InsertLine(placed);
    if (EnableScroll) wb->ScrollToBottom();
}

void THtmlChatView::InsertLine(const std::string& AHtml)
{
    html::Document& doc = wb->Document();
    const size_t before = doc.Body()->children.size();
    doc.AppendLine(AHtml);
    // Measured as a difference, because one line may become several top-level nodes.
    lineNodes_.push_back(doc.Body()->children.size() - before);
    while (lineNodes_.size() > static_cast<size_t>(std::max(replay_.Count(), 0))) lineNodes_.pop_front();
}

void THtmlChatView::ClearBody()
{
    html::Document& doc = wb->Document();
    if (doc.Body()) doc.ClearBody();
    lineNodes_.clear();
}

void THtmlChatView::Clear()
{
    ClearBody();
    // What the user cleared is gone: the next trim replays only lines that
    // came after, and counts from here.
    replay_.Clear();
    appendCount_ = 0;
    // The numbering runs on rather than starting at 0, so every earlier line now lies below
    // firstHeld_.
    firstHeld_ = lineSerial_;
    actions_.clear();
    lineKeys_.clear();
}

void THtmlChatView::SelectAll()
{
    if (!wb->Document().InnerText(wb->Document().Body()).empty()) wb->SelectAll();
}

void THtmlChatView::CopySelection()
{
    if (wb->HasSelection()) wb->CopyToClipboard();
}

TPopupMenu* THtmlChatView::PrepareContextMenu(POINT AClient)
{
    html::Document& doc = wb->Document();
    // The point in the browser's own coordinates.
    const POINT inView{AClient.x - wb->GetLeft(), AClient.y - wb->GetTop()};
    html::Node* n = nullptr;
    if (auto* view = html::HtmlWindow::FromHandle(wb->Handle())) n = view->ElementAtPoint(inView);
    // The press may land on text or a nested element inside the link, so the search climbs to the
    // nearest element with an address. Only that one counts: if it is no user link, the ordinary
    // view menu is shown.
    for (; n; n = n->parent) {
        if (!n->IsElement() || !doc.HasAttribute(n, "href")) continue;
        const std::string href = ActionOf(doc.GetAttribute(n, "href"));
        if (href.compare(0, 3, "id:") == 0) {
            // Kept in the fields because the menu's handlers run later, when the node under the
            // mouse is no longer known.
            ParseUserLink(href, linkUserID_, linkNickName_);
            return UserMenu;
        }
        break;
    }
    const bool hasText = !doc.InnerText(doc.Body()).empty();
    miSelectAll->Enabled = hasText;
    miClear->Enabled = hasText;
    miCopy->Enabled = wb->HasSelection();
    return ViewMenu;
}

void THtmlChatView::ContextMenu(POINT AScreen)
{
    TPopupMenu* menu = PrepareContextMenu(ScreenToClient(AScreen));
    if (menu == UserMenu) {
        menu->Popup(AScreen.x, AScreen.y);
    } else {
        POINT cur{};
        GetCursorPos(&cur);
        menu->Popup(cur.x, cur.y);
    }
}

void THtmlChatView::FilterMessage(MSG& AMsg, bool& AHandled)
{
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (AMsg.message) {
    case WM_RBUTTONDBLCLK: AHandled = true; return;
    case WM_RBUTTONDOWN: {
        POINT p{GET_X_LPARAM(AMsg.lParam), GET_Y_LPARAM(AMsg.lParam)};
        // The message holds coordinates of the window that was hit, which may be the browser
        // rather than this panel, so they go through the screen.
        win::ClientToScreen(AMsg.hwnd, &p);
        AHandled = true;
        ContextMenu(p);
        return;
    }
    case WM_KEYDOWN:
        // F5 and Ctrl+F are taken and do nothing, which keeps them from the browser.
        if (AMsg.wParam == VK_F5) AHandled = true;
        else if (ctrl && AMsg.wParam == 'A') {
            SelectAll();
            AHandled = true;
        } else if (ctrl && AMsg.wParam == 'C') {
            CopySelection();
            AHandled = true;
        } else if (ctrl && AMsg.wParam == 'F') {
            AHandled = true;
        }
        return;
    default: return;
    }
}

void THtmlChatView::MISelectAllOnClick(TObject*) { SelectAll(); }
void THtmlChatView::MICopyOnClick(TObject*) { CopySelection(); }
void THtmlChatView::MIClearOnClick(TObject*) { Clear(); }
// This and the handlers below use the user stored by the last PrepareContextMenu that hit a user
// link; opening the view menu leaves those fields alone.
void THtmlChatView::MICopyName(TObject*) { SetClipboardText(linkNickName_); }
void THtmlChatView::MICopyID(TObject*) { SetClipboardText(std::to_string(linkUserID_)); }
void THtmlChatView::MISelectToGift(TObject*)
{
    if (OnSelectToGift) OnSelectToGift(linkUserID_, linkNickName_);
}
void THtmlChatView::MISelectToChat(TObject*)
{
    if (OnSelectToChat) OnSelectToChat(linkUserID_, linkNickName_);
}
void THtmlChatView::MIFindInUserlist(TObject*)
{
    if (OnFindinUserList) OnFindinUserList(linkUserID_, linkNickName_);
}
