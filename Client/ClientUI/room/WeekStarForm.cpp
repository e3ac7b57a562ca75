/*
 * Lays the window out once, then navigates its view at each FormShow.
 */
#include "Client/ClientUI/room/WeekStarForm.h"

#include "platform/html/HtmlView.h"

TfrmWeekStar::TfrmWeekStar(TComponent* AOwner) : TForm(AOwner) { BuildWeekStarLayout(this); }

void TfrmWeekStar::FormShow(TObject*)
{
    // Until SetURL supplies an address, showing navigates nowhere.
    if (!url_.empty())
        wbWeekStar->Navigate(url_);
}
