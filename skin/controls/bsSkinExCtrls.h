#pragma once
// The link label and the office list box.
//
// FIXME: only the programming surface is here so far (items, hit test,
// link label); drawing, scrolling and keys follow.

#include "platform/components/Collection.h"
#include "platform/components/ImageList.h"
#include "platform/components/Label.h"
#include "skin/controls/bsSkinCustomControl.h"

#include <cstdint>
#include <string>

class TbsSkinLinkLabel : public TLabel {
public:
    explicit TbsSkinLinkLabel(TComponent* AOwner);
    const char* ClassName() const override { return "TbsSkinLinkLabel"; }

    std::string URL;
    void SetSkinData(TbsSkinData* AValue) { FSkinData = AValue; }
    TbsSkinData* SkinData() const { return FSkinData; }
    void Click() override;

private:
    TbsSkinData* FSkinData = nullptr;
};

class TbsSkinOfficeListBox;

class TbsSkinOfficeItem : public TCollectionItem {
public:
    explicit TbsSkinOfficeItem(TCollection* ACollection);

    int ImageIndex() const { return FImageIndex; }
    const std::string& Title() const { return FTitle; }
    const std::string& Caption() const { return FCaption; }
    intptr_t Data() const { return FData; }
    bool Enabled() const { return FEnabled; }
    bool Header() const { return FHeader; }
    virtual void SetImageIndex(int AValue);
    virtual void SetTitle(const std::string& AValue);
    virtual void SetCaption(const std::string& AValue);
    virtual void SetData(intptr_t AValue) { FData = AValue; }
    virtual void SetEnabled(bool AValue);
    virtual void SetHeader(bool AValue);

    win::RECT ItemRect{};

private:
    void Changed();
    int FImageIndex = -1;
    std::string FTitle;
    std::string FCaption;
    intptr_t FData = 0;
    bool FEnabled = true;
    bool FHeader = false;
};

class TbsSkinOfficeItems : public TCollection {
public:
    explicit TbsSkinOfficeItems(TbsSkinOfficeListBox* AListBox);
    TbsSkinOfficeItem* GetItem(int AIndex) const;
    TbsSkinOfficeItem* Add();
    void Delete(int AIndex);

protected:
    void Update(TCollectionItem* AItem) override;

private:
    TbsSkinOfficeListBox* FListBox;
};

class TbsSkinOfficeListBox : public TbsSkinCustomControl {
public:
    explicit TbsSkinOfficeListBox(TComponent* AOwner);
    ~TbsSkinOfficeListBox() override;
    const char* ClassName() const override { return "TbsSkinOfficeListBox"; }

    TbsSkinOfficeItems* Items() const { return FItems.get(); }
    TImageList* Images = nullptr;
    int ItemHeight = 30;
    int HeaderHeight = 20;
    // The item whose rectangle holds (AX, AY) in client coordinates, -1 none.
    int ItemAtPos(int AX, int AY);
    void CalcItemRects();

private:
    std::unique_ptr<TbsSkinOfficeItems> FItems;
};
