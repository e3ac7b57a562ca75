#pragma once
// The room's read-only chat display: a panel holding an HTML view whose page
// is the resource pack's "template". Lines arrive as finished HTML from other
// members, the engine and the room itself.
//
// What keeps outside lines harmless:
//   - the document is bounded: after 150 appended lines the view clears and
//     replays the last 5, so a flood costs at most 150 lines of layout; the
//     user's clear (清除) forgets them all, so nothing before it shows again;
//   - no line ever navigates: every link is cancelled and its address handed
//     to OnSelect; the view runs no script;
//   - pictures load only from files inside the program folder, never from
//     the network or elsewhere on the disk;
//   - a line is HTML by design (the chat-line routines escape what must be
//     text), but inert: it is parsed as others' markup (html::Markup), so
//     it brings no form controls, scripts, event attributes or script
//     addresses; the view's parser flattens hostile nesting, and tables
//     nest only a few levels deep, so a line's layout costs in proportion
//     to its size;
//   - only the program's links act: as a line enters, the links its writer
//     may place (TLineLinks) become keys of the view's own action table
//     ("act:" and a random key no sender can guess) and every other link
//     loses its address; a click acts only through a key the view made, so
//     an address a member wrote ("rm:", "id:", a page) never acts;
//   - a line cannot pass for another: it is one block whose further rows
//     (a wrap, a break, a block element of the line) hang indented, so
//     only a line's first row starts at the left edge, where the sender's
//     name stands (html::Document::AppendLine).
//
// A word wider than the view wraps at its edge: nothing runs out sideways.
//
// The reader's place: while EnableScroll is on (the chat frame's 滚屏
// switch), every new line scrolls the view to the bottom, wherever the view
// was; with it off the view keeps its place and the selection.

#include "Client/ClientUI/room/ChatText.h"
#include "platform/components/Panel.h"
#include "platform/components/Strings.h"

#include <deque>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

class THtmlView;
class TPopupMenu;
class TMenuItem;

// The replay buffer: a string list that keeps the last Capacity lines added.
class TMsgArray : public TStringList {
public:
    TMsgArray();
    int Add(const std::string& S) override;
    int Capacity = 5;
};

using TSelectEvent = std::function<void(const std::string& AContext)>;
using TSelectLinkEvent = std::function<void(int32_t AID, const std::string& ANickName)>;

class THtmlChatView : public TPanel {
public:
    explicit THtmlChatView(TComponent* owner);
    ~THtmlChatView() override;
    const char* ClassName() const override { return "THtmlChatView"; }

    static constexpr int kMaxLines = 150;

    THtmlView* wb = nullptr;
    bool EnableScroll = true;
    TColor BackColor = 0xFFFFFF;

    void InitBrowser(const std::string& ABackground, bool AFlag);
    void LoadTemplate();
    // A caller that does not say who wrote the line gets the least trust.
    void AppendHtml(const std::string& AHtml, TLineLinks ALinks = TLineLinks::None);
    // The address a link of the view stands for: its action when the view
    // made the key, else empty (a link nobody may follow).
    std::string ActionOf(const std::string& AHref) const;
    // The user's clear: every line goes, and none of them comes back.
    void Clear();
    // For the owner's application message hook: true in AHandled when the
    // message (aimed at this view's browser) was taken.
    void FilterMessage(win::MSG& AMsg, bool& AHandled);
    void SelectAll();
    void CopySelection();

    int AppendCount() const { return appendCount_; }
    const TMsgArray& ReplayBuffer() const { return replay_; }
    int32_t LinkUserID() const { return linkUserID_; }
    const std::string& LinkNickName() const { return linkNickName_; }

    TSelectEvent OnSelect;
    TSelectLinkEvent OnSelectToGift;
    TSelectLinkEvent OnSelectToChat;
    TSelectLinkEvent OnFindinUserList;

    // The menus (shown by the right button; tests read their items).
    TPopupMenu* ViewMenu = nullptr;
    TPopupMenu* UserMenu = nullptr;
    TMenuItem* miSelectAll = nullptr;
    TMenuItem* miCopy = nullptr;
    TMenuItem* miClear = nullptr;
    // Menu state for a right-click at a client point of the view: the user
    // menu (and LinkUserID / LinkNickName set) on a user link, else the view
    // menu with its items enabled as they apply. Returns the menu to show.
    TPopupMenu* PrepareContextMenu(win::POINT AClient);

    void MISelectAllOnClick(TObject* Sender);
    void MICopyOnClick(TObject* Sender);
    void MIClearOnClick(TObject* Sender);
    void MICopyName(TObject* Sender);
    void MICopyID(TObject* Sender);
    void MISelectToGift(TObject* Sender);
    void MISelectToChat(TObject* Sender);
    void MIFindInUserlist(TObject* Sender);

private:
    void WBViewOnBeforeNavigate2(const std::string& URL, bool& Cancel);
    // Appends a line and notes how many body nodes it made.
    void InsertLine(const std::string& AHtml);
    void ContextMenu(win::POINT AScreen);

    int appendCount_ = 0;
    TMsgArray replay_;
    // Body nodes of each line in replay_, oldest first, while the body holds
    // them all (empty after a Clear).
    std::deque<size_t> lineNodes_;
    // The action keys of each line appended, oldest first, until they are
    // forgotten. A trim only moves firstHeld_ (its lines' keys stop acting at
    // once); each later line then forgets the keys of two trimmed lines, so
    // no line pays for all the links of the lines a trim dropped.
    std::deque<std::vector<std::string>> lineKeys_;
    uint64_t lineSerial_ = 0; // the serial of the next line appended
    uint64_t firstHeld_ = 0;  // the serial of the oldest line the body holds
    void ForgetTrimmedKeys(int ALines);
    void ClearBody();
    // The line with its links placed: kept ones keyed (into AKeys), the rest
    // made text.
    std::string PlaceLinks(const std::string& AHtml, TLineLinks ALinks, std::vector<std::string>& AKeys);
    std::string NewActionKey(const std::string& AURL);

    int32_t linkUserID_ = 0;
    std::string linkNickName_;
    struct TAction {
        std::string URL;
        uint64_t Line; // the serial of the line holding it
    };
    std::unordered_map<std::string, TAction> actions_; // "act:<key>" -> address
    std::mt19937_64 keys_{std::random_device{}()};
};

// "id:<id>:<nickname>": the id (0 when not a number) and the nickname, which
// is everything after the second colon (a nickname may hold ":" and blanks).
bool ParseUserLink(const std::string& AHref, int32_t& AID, std::string& ANickName);
// Whether a picture address (resolved, "/"-separated, no "." or ".." steps
// left) lies inside the program folder; http(s) and anything outside are
// refused. The one picture filter of every view that shows others' HTML
// (chat views and horn, rolling tip, chat editor, room note).
bool IsProgramPicture(const std::string& AUrl);
