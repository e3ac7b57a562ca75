#pragma once
// The room note in the room window's top strip: a page that shows the note
// the service sends, on the room's background picture or colour. It follows
// no link and opens no context menu. The note is the owner's or the staff's
// text: shown as the plain text it is (NoticeText), with no link, picture or
// markup of its own; the page's background loads only from the program folder.
//
// A new note replaces the page's body only, so the background stays.

#include "platform/html/HtmlView.h"

#include <string>

class THTMLRoomNote : public THtmlView {
public:
    explicit THTMLRoomNote(TComponent* AOwner);
    const char* ClassName() const override { return "THTMLRoomNote"; }

    // The empty page with its style: ABackImage (a file) when not empty,
    // else the colour text ABackColor ("#FEE9BC"). AReserved is not used.
    void InitNote(int AReserved, const std::string& ABackImage, const std::string& ABackColor);
    // Nothing before InitNote (there is no page yet).
    void SetNoteHtml(const std::string& AHtml);
    // Right clicks aimed at the note are taken, so no menu opens.
    void FilterMessage(win::MSG& AMsg, bool& AHandled);

private:
    bool initialised_ = false;
};
