// skinc <skin.ini> <out.skn>   builds a skin file from a skin ini and its BMP pictures
// skinc --dump <file.skn>      lists what a skin file holds, in UTF-8
//
// Both load the skin through the skin model, so a skin the program would
// refuse fails here with the reason and a non-zero exit code.

#include "platform/components/Streams.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Encoding.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

// The skin model's strings and the file names are in the ANSI code page here, so text is converted
// only at the moment it is printed.
std::string Utf8(std::string_view ansi) { return win::AnsiToUtf8(ansi); }

// Expects the message in the ANSI code page and returns the exit code 1, so that main can write
// "return Fail(...)".
int Fail(const std::string& message)
{
    std::fprintf(stderr, "skinc: %s\n", Utf8(message).c_str());
    return 1;
}

// An empty picture still prints its name, if it has one. This tells a picture that is named but
// holds nothing from one that was never named.
void PrintPicture(const char* what, const std::string& name, const TbsSkinPicture& p)
{
    if (p.Empty())
        std::printf("  %-16s (none)%s%s\n", what, name.empty() ? "" : "  ", Utf8(name).c_str());
    else
        std::printf("  %-16s %d x %d%s  %s\n", what, p.Width(), p.Height(), p.HasAlpha() ? " alpha" : "",
                    Utf8(name).c_str());
}

void Dump(const TbsSkinData& skin)
{
    std::printf("[VERSION]\n  skinname=%s\n  skinauthor=%s\n  authoremail=%s\n  authorurl=%s\n  skincomments=%s\n",
                Utf8(skin.SkinName).c_str(), Utf8(skin.SkinAuthor).c_str(), Utf8(skin.AuthorEmail).c_str(),
                Utf8(skin.AuthorURL).c_str(), Utf8(skin.SkinComments).c_str());
    std::printf("[PICTURES]\n");
    PrintPicture("picture", skin.PictureName, skin.Picture);
    PrintPicture("inactivepicture", skin.InactivePictureName, skin.InactivePicture);
    PrintPicture("mask", skin.MaskPictureName, skin.MaskPicture);
    for (size_t i = 0; i < skin.ActivePictures.size(); ++i) {
        // Names and pictures are matched by index, and there may be fewer names. With three
        // pictures and two names, "activepicture 2" is printed without a name.
        const std::string name = int(i) < skin.ActivePictureNames.Count() ? skin.ActivePictureNames[int(i)] : "";
        PrintPicture(("activepicture " + std::to_string(i)).c_str(), name, skin.ActivePictures[i]);
    }
    // The layer frame has no flag of its own: a negative picture index means there is none.
    std::printf("[FORMINFO]\n  clientrect=%d,%d,%d,%d  borderwidth=%d  layerframe=%s\n", skin.ClientRect.left,
                skin.ClientRect.top, skin.ClientRect.right, skin.ClientRect.bottom, skin.BorderWidth,
                skin.LayerFrame.PictureIndex >= 0 ? "yes" : "no");
    std::printf("[SKINOBJECTS] %zu\n", skin.ObjectList.size());
    for (const auto& o : skin.ObjectList)
        std::printf("  %s:%s\n", Utf8(o->SectionName).c_str(), std::string(SkinObjectTypeWord(*o)).c_str());
    std::printf("[SKINCONTROLS] %zu\n", skin.ControlList.size());
    // The picture number is an index into the active pictures, so it can be looked up among the
    // "activepicture" lines above.
    for (const auto& c : skin.ControlList)
        std::printf("  %s:%s  picture %d\n", Utf8(c->SectionName).c_str(), std::string(SkinControlTypeWord(*c)).c_str(),
                    c->PictureIndex);
}

// Checks the container first and then builds the model from it. error is set only when the result
// is false.
bool LoadModel(TbsCompressedStoredSkin& stored, TbsSkinData& skin, std::string& error)
{
    if (stored.IsEmpty()) {
        error = "the file holds no skin (no data, or a container version above 3)";
        return false;
    }
    if (!skin.LoadStoredSkin(stored)) {
        error = skin.LastError;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    TbsSkinData::LogHandler = [](const std::string&) {}; // the reason is printed below
    try {
        if (argc == 3 && std::string(argv[1]) == "--dump") {
            // Command line arguments are taken as UTF-8, while the loading routines are given ANSI
            // names.
            const std::string file = win::Utf8ToAnsi(argv[2]);
            TbsCompressedStoredSkin stored;
            stored.LoadFromCompressedFile(file);
            TbsSkinData skin;
            std::string error;
            if (!LoadModel(stored, skin, error))
                return Fail(file + ": " + error);
            Dump(skin);
            return 0;
        }
        // A first argument starting with '-' is not taken for an ini file, so a mistyped option
        // ends in the usage text.
        if (argc == 3 && argv[1][0] != '-') {
            const std::string ini = win::Utf8ToAnsi(argv[1]);
            const std::string out = win::Utf8ToAnsi(argv[2]);
            TbsCompressedStoredSkin stored;
            if (!stored.LoadFromSkinFile(ini))
                return Fail(ini + ": a required section is missing or empty "
                                  "(VERSION, PICTURES, FORMINFO, SKINOBJECTS, SKINCONTROLS)");
            // Nothing reads this model afterwards. Loading it is the check, and it comes before
            // the output file is touched.
            TbsSkinData skin;
            std::string error;
            if (!LoadModel(stored, skin, error))
                return Fail(ini + ": " + error);
            // The skin is packed in memory first, so a failure while packing leaves an existing
            // output file alone.
            TMemoryStream file;
            stored.SaveToCompressedStream(file);
            file.SaveToFile(out);
            return 0;
        }
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    // Reached when the arguments fit neither form. Code 2 means wrong usage, code 1 a skin or file
    // that failed.
    std::fprintf(stderr, "usage: skinc <skin.ini> <out.skn>\n       skinc --dump <file.skn>\n");
    return 2;
}
