/*
 * Holds the list, the count label and the page address it is given; the two controls are borrowed,
 * and the destructor does not delete them.
 */
#include "Client/ClientUI/app/NavigateManager.h"

#include "skin/controls/bsSkinExCtrls.h"

TNavigateManager::TNavigateManager(TbsSkinOfficeListBox* AList, TLabel* ACount, std::string APageURL)
    : FList(AList), FCount(ACount), FPageURL(std::move(APageURL))
{
}

TNavigateManager::~TNavigateManager() = default;

void TNavigateManager::Start() {}
void TNavigateManager::Refresh() {}

std::string TNavigateManager::ItemClickURL(int AX, int AY, int32_t, const std::string&) const
{
    (void)FList->ItemAtPos(AX, AY);
    return {};
}
