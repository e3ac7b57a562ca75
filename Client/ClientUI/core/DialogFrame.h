#pragma once
// The skinned frames of the layouts.

class TCustomForm;
class TbsSkinForm;

// The component "SKF" of AForm, drawn with the data module's first skin: the
// frame of the two sign-in windows (login and registration) and the program's
// questions.
TbsSkinForm* NewSkinFrame(TCustomForm* AForm);

// The skinned frame of the room's small dialogs: "SKF" with the close
// button only and no icon; Esc closes the dialog as that button does. Made first in a layout: the frame makes the
// window again, and controls that post to their window at creation must
// find the final one.
TbsSkinForm* NewDialogFrame(TCustomForm* AForm);
