#pragma once
// Forward declarations of the framework's classes, so headers name each
// other's types without including each other.

class TObject;
class TPersistent;
class TComponent;
class TStream;
class TStrings;
class TStringList;

class TGraphicsObject;
class TFont;
class TPen;
class TBrush;
class TCanvas;
class TGraphic;
class TBitmap;
class TPicture;
class TImageList;

class TControl;
class TGraphicControl;
class TWinControl;
class TCustomControl;
class TScrollingWinControl;
class TCustomForm;
class TForm;
class TFrame;
class TApplication;
class TScreen;
class TTimer;

class TMenuItem;
class TMenu;
class TPopupMenu;
class TMainMenu;
class THintWindow;
