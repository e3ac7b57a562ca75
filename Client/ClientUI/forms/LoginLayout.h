#pragma once
// The skinned frames of the two sign-in windows (login and registration).

class TCustomForm;
class TbsSkinForm;

// The component "SKF" of AForm, drawn with the data module's first skin.
TbsSkinForm* NewSkinFrame(TCustomForm* AForm);
