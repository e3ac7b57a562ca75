// The navigation page parser: any text either is refused or gives categories
// with distinct ids and names of at most 50 bytes.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "Client/ClientUI/shell/NavigateManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TNavigatePage page;
    if (!ParseNavigatePage(std::string_view(reinterpret_cast<const char*>(data), size), page)) {
        if (!page.Items.empty() || page.Total) std::abort();
        return 0;
    }
    std::set<int32_t> ids;
    for (const auto& r : page.Items) {
        if (!ids.insert(r->ItemID).second || r->Name.size() > TNavigateManager::kMaxNameBytes || r->ListItem)
            std::abort();
    }
    return 0;
}
