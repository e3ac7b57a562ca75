#pragma once
// What the audio and video windows share: the head of a small skinned
// dialog, and the font that keeps the small buttons' captions on one line.

class TForm;
class TbsSkinButton;
class TbsSkinForm;

// The skin's 14-pixel face font does not fit the captions of the small
// buttons (four characters in 58 pixels, "下一步(&N) >" in 75): they take the
// windows' 9-point font, on one line.
void UseDialogFont(TbsSkinButton* AButton);

// A dialog of AWidth x AHeight client, centred on the screen, in the
// windows' font, with a skinned frame that has the system menu only.
TbsSkinForm* SetUpAVDialog(TForm* AForm, const char* ACaption, int AWidth, int AHeight);
