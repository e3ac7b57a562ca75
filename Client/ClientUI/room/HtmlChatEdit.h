#pragma once
// The chat input: a panel holding an editable chat document (TChatEditBox)
// in which the user types text, Ctrl+Enter breaks and emoticons. Its content
// leaves as the chat wire text (ReadChatInfo), read from the document's
// outer HTML by the chat-text routines.
//
// Enter never makes a new line: it checks the length (unless LengthOnEnter is
// off: the owner checks it) and raises OnEnterChat.
// Paste takes at most 2048 bytes of clipboard text (cut on a character
// boundary) as HTML, as the edit menu and Ctrl+V promise; formatting is not
// kept (one body style), pictures and breaks are.
//
// The document is ours (no page to load), so the input works whether or not
// the resource pack holds its page; OnNavigateComplete2 is posted once the
// window exists, for owners that hook it after creating the editor, and
// arrives once even when the window is made again before it is delivered.

#include "platform/components/Graphics.h"
#include "platform/components/Panel.h"

#include <functional>
#include <string>

class TChatEditBox;
class TPopupMenu;
class TMenuItem;

using TEnterChatEvent = std::function<void(TObject* Sender)>;

class THtmlChatEdit : public TPanel {
public:
    explicit THtmlChatEdit(TComponent* owner);
    ~THtmlChatEdit() override;
    const char* ClassName() const override { return "THtmlChatEdit"; }

    static constexpr size_t kMaxPaste = 2048;

    TChatEditBox* wb = nullptr;
    int32_t MaxLength = 1000;
    bool LengthOnEnter = true;
    std::string FontStyle;
    std::string ImagePath;
    TEnterChatEvent OnEnterChat;
    TEnterChatEvent OnNavigateComplete2;

    // The wire text ("" when there is nothing to send); empties the editor.
    void ReadChatInfo(std::string& AText);
    // The same wire text, leaving the editor as it is.
    void PeekChatInfo(std::string& AText);
    // The body without the FONT wrapper; empties the editor.
    void GetChatText(std::string& AText);
    // The byte length of the body the editor would give now.
    int32_t GetTextLength();
    // The editor document's outer HTML (what the two readers above read).
    std::string OuterHtml();

    void FilterMessage(win::MSG& AMsg, bool& AHandled);
    void InsertImage(const std::string& APath, const std::string& AFileName);
    void InsertHtml(const std::string& AHtml);
    void SetText(const std::string& AText);
    void SetHtml(const std::string& AHtml);
    void Clear();
    void FocusEditor();
    void SetFont(TFontStyles AStyle, const std::string& AName, int32_t ASize, TColor AColor);

    void SelectAll();
    void CopySelection();
    void CutSelection();
    void PasteText();
    // A drop of text from another program: inserted as the paste is.
    void DropText(const std::string& AText);

    TPopupMenu* EditMenu = nullptr;
    TMenuItem* miSelectAll = nullptr;
    TMenuItem* miCopy = nullptr;
    TMenuItem* miPaste = nullptr;
    TMenuItem* miCut = nullptr;
    TMenuItem* miClear = nullptr;
    // Enables the edit menu's items for the document as it is now.
    void PrepareEditMenu();

    void Dispatch(TMessage& message) override;

protected:
    void CreateWnd() override;

private:
    // The key table shared by FilterMessage and the box's own keys; true
    // when the key was taken.
    bool EditKey(win::WORD key, bool ctrl);
    void EnterPressed();
    void ShowEditMenu();
    void Edited();
    // The ready notice goes once; a window made again before it arrived
    // (a skinned frame re-makes its form's windows) posts it again, and only
    // the notice of the current window counts.
    bool readyDelivered_ = false;
    unsigned readyGeneration_ = 0;
};

// At most AMax bytes of a CP936 text, never ending on half a character.
std::string CutAtCharBoundary(const std::string& AText, size_t AMax);
