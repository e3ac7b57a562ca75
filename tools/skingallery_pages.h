#pragma once
// Further pages of skingallery, each in a source file of its own
// (skingallery_<topic>.cpp), chosen by "--page NAME". A page registers
// itself at start:
//
//   static const bool registered = skingallery::RegisterPage("tabs", RunTabsPage);
//
// and runs with the skin folder, the PNG path ("" for a window) and the
// time after which a window closes (0: never); its result is the program's.

#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"

#include <memory>
#include <string>

class TForm;

namespace skingallery {

struct Skin {
    TbsCompressedStoredSkin stored;
    TbsSkinData data;
};
// The skin file loaded as the data module loads it; nullptr (the reason on
// stderr) when it cannot be read.
std::unique_ptr<Skin> LoadSkin(const std::string& path);

using PageMain = int (*)(const std::string& skins, const std::string& png, int exitAfter);

bool RegisterPage(const char* name, PageMain run);
// nullptr for a name no page registered.
PageMain FindPage(const std::string& name);
// The --focus argument ("" when none): which control of the page takes the focus.
const std::string& FocusArg();

// A borderless 800 x 600 form of the application, made after the driver is
// chosen (headless when png is set).
TForm* NewPageForm(const std::string& png);
// Shows the page: writes the PNG and ends, or runs until exitAfter ms have
// passed (0: until closed), printing "ready <driver>" once shown.
int ShowPageForm(TForm* form, const std::string& png, int exitAfter);
// For pages that show their own forms: prints "ready <driver>" and runs the
// message loop until the program ends or exitAfter ms have passed (0: never).
int RunShownPage(int exitAfter);
// For pages that show their own forms: paints them, then writes the whole
// headless desktop to png and ends, or (png "") runs as RunShownPage.
int ShowDesktopPage(const std::string& png, int exitAfter);

} // namespace skingallery
