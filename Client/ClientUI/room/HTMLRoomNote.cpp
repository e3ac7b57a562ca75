#include "Client/ClientUI/room/HTMLRoomNote.h"

#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

THTMLRoomNote::THTMLRoomNote(TComponent* AOwner) : THtmlView(AOwner)
{
    OnBeforeNavigate2 = [](TObject*, const std::string&, bool& Cancel) { Cancel = true; };
    // The note is the room owner's HTML, shown to every member: its pictures
    // and backgrounds come from the program folder only, as in the chat.
    SetImageFilter(IsProgramPicture);
}

void THTMLRoomNote::InitNote(int, const std::string& ABackImage, const std::string& ABackColor)
{
    std::string style;
    if (ABackImage.empty())
        style = "body{margin:2; font:10pt; color:000000; background-color:" + ABackColor +
                "; border: 0; overflow-X: hidden; overflow-Y: hidden};";
    else
        style = "body{margin:0; font:11pt; color:000000; border: 0; overflow-X: hidden; overflow-Y: hidden; "
                "background: url(\"" + ABackImage + "\") repeat fixed center center};";
    LoadFromString("<HEAD><STYLE>" + style + "</STYLE></HEAD><BODY ></BODY>");
    initialised_ = true;
}

void THTMLRoomNote::SetNoteHtml(const std::string& AHtml)
{
    if (!initialised_)
        return;
    // A note is someone's text: no link, picture or style of it shows.
    html::Document& doc = Document();
    doc.SetInnerText(doc.Body(), NoticeText(AHtml));
}

void THTMLRoomNote::FilterMessage(win::MSG& AMsg, bool& AHandled)
{
    if (AMsg.message == win::WM_RBUTTONDOWN || AMsg.message == win::WM_RBUTTONDBLCLK)
        AHandled = true;
}
