// The navigation list: the service's page parser, and the merge of page after
// page into the hall's list box, as the 30-second refresh brings them. The
// input is one or more pages, each ended by a NUL byte (the last one by the
// input's end).
// A page either is refused or gives categories with distinct ids and names of
// at most 50 bytes. After each page the list box shows exactly the page's
// categories, each under its page name, when the page read and has some,
// and stays as it was otherwise; categories shown before and still listed
// keep their item and their order (the list does not flicker), and every
// item's record is the manager's record of that item.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Client/ClientUI/shell/NavigateManager.h"
#include "fuzz/HeadlessRun.h"
#include "platform/components/Label.h"
#include "platform/win/Synchronize.h"
#include "skin/controls/bsSkinOfficeListBox.h"

namespace {

struct Shown {
    TbsSkinOfficeItem* item;
    int32_t id;
    std::string title;
    bool operator==(const Shown&) const = default;
};

std::vector<Shown> ShownItems(TbsSkinOfficeListBox& list, const TNavigateManager& nav)
{
    std::vector<Shown> out;
    TbsSkinOfficeItems* items = list.Items();
    if (static_cast<size_t>(items->Count()) != nav.CurrentItems().size())
        std::abort();
    for (int i = 0; i < items->Count(); ++i) {
        TbsSkinOfficeItem* it = items->GetItem(i);
        const auto* rec = reinterpret_cast<const TNavigateItemRec*>(it->Data());
        const bool kept = std::any_of(nav.CurrentItems().begin(), nav.CurrentItems().end(),
                                      [&](const auto& r) { return r.get() == rec; });
        if (!kept || rec->ListItem != it)
            std::abort();
        out.push_back({it, rec->ItemID, it->Title()});
    }
    return out;
}

TbsSkinOfficeListBox& List()
{
    static TbsSkinOfficeListBox* const list = [] {
        BeginHeadlessRun();
        win::SetUiThread();
        auto* l = new TbsSkinOfficeListBox(nullptr);
        l->SetBounds(0, 0, 200, 400);
        return l;
    }();
    return *list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TbsSkinOfficeListBox& list = List();
    while (list.Items()->Count() > 0)
        list.Items()->Delete(0);
    TLabel count(nullptr);
    TNavigateManager nav(&list, &count, "http://127.0.0.1:7480/getLeftList.jsp");

    std::string_view in(reinterpret_cast<const char*>(data), size);
    for (bool more = true; more;) {
        const size_t end = in.find('\0');
        more = end != std::string_view::npos;
        const std::string page(in.substr(0, end));
        if (more)
            in.remove_prefix(end + 1);

        TNavigatePage parsed;
        if (!ParseNavigatePage(page, parsed)) {
            if (!parsed.Items.empty() || parsed.Total) std::abort();
        }
        std::map<int32_t, std::string> listed;
        for (const auto& r : parsed.Items) {
            if (!listed.emplace(r->ItemID, r->Name).second || r->Name.size() > TNavigateManager::kMaxNameBytes ||
                r->ListItem)
                std::abort();
        }

        const std::vector<Shown> before = ShownItems(list, nav);
        nav.ResultReceived(page, true);
        const std::vector<Shown> after = ShownItems(list, nav);
        if (listed.empty()) {
            if (after != before) std::abort();
            continue;
        }
        std::set<int32_t> shownIDs;
        for (const Shown& s : after)
            if (!shownIDs.insert(s.id).second || !listed.count(s.id) || listed[s.id] != s.title) std::abort();
        if (shownIDs.size() != listed.size()) std::abort();
        // What stayed kept its item, in the order it had.
        std::vector<TbsSkinOfficeItem*> stayed, now;
        for (const Shown& s : before)
            if (listed.count(s.id)) stayed.push_back(s.item);
        for (const Shown& s : after)
            if (std::find(stayed.begin(), stayed.end(), s.item) != stayed.end()) now.push_back(s.item);
        if (now != stayed) std::abort();
    }
    return 0;
}
