// The texts of a part tree's tagged text: its quoted values, in document order, except the
// two class names of every 'PCls' block. The strings export and the localizer read them out
// and put them back.
#pragma once

#include "QRStream.h"
#include "QRStringArray.h"
#include "QRToken.h"

#include <vector>

constexpr TQRFourCC kVLTagRegistryName = 'ClsN';
constexpr TQRFourCC kVLTagClassName = 'RClN';

// Walks a part text field by field, into every block, and hands each text value to TextValue
// with the bytes it takes. Values of any length are read whole; everything else is skipped.
class TVLPartTextWalker : public TQRTokenHandler {
public:
    // The whole text; malformed text is thrown as the token reader throws it.
    void Walk(const uint8* data, int32 size);
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;

protected:
    // The value unescaped; start and end are the offsets of its opening quote and past its
    // closing one.
    virtual void TextValue(const TQRString& value, int32 start, int32 end) = 0;
};

// Appends each text to the list, unescaped.
class VLCollectPartStrings final : public TVLPartTextWalker {
public:
    explicit VLCollectPartStrings(TQRStringArray& list) : fList(list) {}

protected:
    void TextValue(const TQRString& value, int32 start, int32 end) override;

private:
    TQRStringArray& fList;
};

// The text again with the list's strings in place of its texts, in order. Every byte outside
// a changed text stays as it was: comments, layout, long values and texts equal to their
// string are copied, not written anew.
class VLReplacePartStrings final : public TVLPartTextWalker {
public:
    explicit VLReplacePartStrings(const TQRStringArray& list) : fList(list) {}

    // Builds the new text; fewer strings than texts: 0x80010005 and nothing built. Extra
    // strings are ignored.
    void Replace(const uint8* data, int32 size);
    // The new text in a block the caller owns; once.
    uint8* GetResult(int32& size);

protected:
    void TextValue(const TQRString& value, int32 start, int32 end) override;

private:
    struct TSpan {
        int32 start;
        int32 end;
        bool changed;
    };

    const TQRStringArray& fList;
    std::vector<TSpan> fSpans;
    TQRMemoryStream fOut;
};
