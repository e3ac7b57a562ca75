#pragma once
// The skinned frame of the room's small dialogs: "SKF" with the close
// button only and no icon. Made first in a layout: the frame makes the
// window again, and controls that post to their window at creation must
// find the final one.

class TCustomForm;
class TbsSkinForm;

TbsSkinForm* NewDialogFrame(TCustomForm* AForm);
