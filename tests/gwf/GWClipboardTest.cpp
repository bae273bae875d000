// The framework's clipboard over the shim's store, with another program played by the
// headless back end's clipboard text.
#include "GWClipboard.h"

#include "GWLeafPart.h"
#include "GWPartRegistry.h"
#include "GWTestSupport.h"
#include "QRClipboard.h"
#include "QRException.h"
#include "QROffscreen.h"
#include "QRStream.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

// Gives each test a new clipboard on top of the framework's own set-up, and helpers that turn its
// answers into strings and vectors a test can compare.
class GWClipboardTest : public TFrameworkTest {
protected:
    void SetUp() override
    {
        TFrameworkTest::SetUp();
        TGWClipboard::New(fClipboard);
    }
    void TearDown() override
    {
        // Undoes the set-up in reverse: the clipboard goes before the framework it was made on.
        // The registry is emptied so that parts registered by one test do not reach the next.
        fClipboard = nullptr;
        TGWPartRegistry::Reset();
        TFrameworkTest::TearDown();
    }

    // The text of the flavour, or the code when there is none.
    std::string TextOf(TQRFourCC flavor = kGWFlavorText, bool convert = false)
    {
        // Both outcomes come back as a string, so one comparison covers data and failure alike.
        // The size is passed along with the pointer because the data need not end in a zero.
        TQRCountedPtr<IGWFlavorData> data;
        int32 code = fClipboard->GetFlavor(flavor, data, convert);
        if (code != kQRNoError)
            return "code " + std::to_string(code);
        return std::string(reinterpret_cast<const char*>(data->GetData()), size_t(data->GetSize()));
    }
    std::vector<TQRFourCC> Types(bool convert)
    {
        TQRArray<TQRFourCC> list;
        fClipboard->GetFlavorTypes(list, convert);
        return std::vector<TQRFourCC>(list.GetStorage(), list.GetStorage() + list.GetCount());
    }

    TQRCountedPtr<TGWClipboard> fClipboard;
};

TQRCountedPtr<IGWFlavorData> Text(const char* text)
{
    TQRCountedPtr<IGWFlavorData> data;
    TGWTextData::New(data, TQRHeapString(text));
    return data;
}

// Bytes of any flavour, standing for an object of the kind given (or none).
class TBytes final : public TGWFlavorData {
public:
    TBytes(TQRFourCC flavor, const char* bytes, TQRFourCC kind = kGWFlavorAny) : fKind(kind)
    {
        // The length comes from strlen, so the bytes end before the first zero.
        SetData(flavor, bytes, int32(std::strlen(bytes)), kGWDataCopy);
    }
    TQRFourCC GetObjectKind() override { return fKind; }

private:
    TQRFourCC fKind;
};

TQRCountedPtr<IGWFlavorData> Bytes(TQRFourCC flavor, const char* bytes, TQRFourCC kind = kGWFlavorAny)
{
    TQRCountedPtr<IGWFlavorData> data;
    data.Adopt(new TBytes(flavor, bytes, kind));
    return data;
}

// Converts into bytes naming the converter; fails when told to.
class TConverter final : public IGWFlavorConverter {
public:
    TConverter(const char* name, bool succeeds) : fName(name), fSucceeds(succeeds) {}
    // On failure the holder is left as it was, so an earlier converter's result is not lost here.
    bool Convert(IGWFlavorData& source, TQRFourCC flavor, TQRCountedPtr<IGWFlavorData>& holder) override
    {
        if (!fSucceeds)
            return false;
        // The prefix shows which converter ran and on what: the converter "html" given "h" makes
        // "html:h".
        std::string made = fName + ":" + std::string(reinterpret_cast<const char*>(source.GetData()),
                                                     size_t(source.GetSize()));
        // The string dies on return while the holder lives on, so the data needs its own copy of
        // the bytes.
        holder = Bytes(flavor, made.c_str());
        return true;
    }

private:
    std::string fName;
    bool fSucceeds;
};

TEST_F(GWClipboardTest, TextComesFromTheListOrFromAnotherProgram)
{
    EXPECT_TRUE(fClipboard->IsSystemNewer()) << "at start the system may hold anything";
    fBackEnd->SetClipboardText("from before");
    EXPECT_EQ(TextOf(), "from before");

    fClipboard->SetFlavor(Text("ours").Get());
    // Setting a flavour makes the framework's list the current one.
    EXPECT_FALSE(fClipboard->IsSystemNewer());
    fBackEnd->SetClipboardText("theirs");
    EXPECT_EQ(TextOf(), "ours") << "the list while the system is not newer";

    // Coming back to the front with another program's text on the clipboard.
    fClipboard->ApplicationActivated(true, true);
    EXPECT_TRUE(fClipboard->IsSystemNewer());
    EXPECT_EQ(TextOf(), "theirs");
    EXPECT_EQ(Types(false), (std::vector<TQRFourCC>{kGWFlavorText}));
    // Characters the code page lacks are left out.
    fBackEnd->SetClipboardText("a\xD0\x96" "b");
    // D0 96 is one letter in UTF-8, so both bytes go together.
    EXPECT_EQ(TextOf(), "ab");

    // Going to the back: unless the system is newer, the framework's text is published, and
    // coming back the clipboard is the framework's own.
    fClipboard->ApplicationActivated(false, true);
    std::string system;
    ASSERT_TRUE(fBackEnd->GetClipboardText(system));
    // The literal is in two pieces because \x96b would be read as a single escape.
    EXPECT_EQ(system, "a\xD0\x96" "b") << "the system's is newer: nothing published";
    fClipboard->SetFlavor(Text("caf\xE9").Get());
    fClipboard->ApplicationActivated(false, false);
    ASSERT_TRUE(fBackEnd->GetClipboardText(system));
    EXPECT_EQ(system, "a\xD0\x96" "b") << "without the flag nothing happens";
    fClipboard->ApplicationActivated(false, true);
    ASSERT_TRUE(fBackEnd->GetClipboardText(system));
    // The single code page byte E9 leaves as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(system, "caf\xC3\xA9");
    fClipboard->ApplicationActivated(true, true);
    // The system still holds what was published above, so it does not count as newer.
    EXPECT_FALSE(fClipboard->IsSystemNewer());

    // An empty text is no bytes at all.
    auto empty = Text("");
    EXPECT_EQ(empty->GetSize(), 0);
}

TEST_F(GWClipboardTest, AnImageIsPublishedAsABitmap)
{
    TQRCountedPtr<TQROffscreen> source;
    source.Adopt(QRNewOffscreen(3, 2, 32, 0, 0, true, true));
    TQRBlitter().FillRect(*source->GetPixelMap(), nullptr, 0xFF336699);
    TQRCountedPtr<TQRUIImage> image;
    QRNewUIImage(*source.Get(), false, image);
    TQRCountedPtr<IGWFlavorData> data;
    data.Adopt(new TGWImageData(image.Get()));
    fClipboard->SetFlavor(data.Get());
    // Setting the flavour fills only the framework's list; the system gets the image on
    // publishing.
    EXPECT_FALSE(QRClipboardHasImage());
    EXPECT_EQ(fClipboard->Publish(), kQRNoError);
    EXPECT_TRUE(QRClipboardHasImage());

    // Image data without pixels cannot be published.
    TQRCountedPtr<IGWFlavorData> empty;
    empty.Adopt(new TGWImageData(nullptr));
    fClipboard->SetFlavor(empty.Get());
    EXPECT_EQ(fClipboard->Publish(), kQRErrNoMemory);
    // Nothing that crosses: nothing published, no failure.
    fClipboard->SetFlavor(Bytes('RTF ', "r").Get());
    EXPECT_EQ(fClipboard->Publish(), kQRNoError);
}

TEST_F(GWClipboardTest, FlavorsByTypeObjectKindAndConversion)
{
    fClipboard->SetFlavor(Text("one").Get());
    fClipboard->AddFlavor(Bytes('RTF ', "rich").Get());
    fClipboard->AddFlavor(Bytes('PICT', "picture", 'imag').Get());
    fClipboard->AddFlavor(Text("two").Get());
    ASSERT_EQ(fClipboard->GetFlavorCount(), 3u) << "the text replaced, and put last";
    EXPECT_EQ(fClipboard->GetFlavorAt(2)->GetFlavor(), kGWFlavorText);
    EXPECT_EQ(TextOf(), "two");
    // A flavour is followed by its object kind, and a value already in the list is not repeated.
    EXPECT_EQ(Types(false), (std::vector<TQRFourCC>{'RTF ', kGWFlavorAny, 'PICT', kGWFlavorImage, kGWFlavorText}));

    // By object kind: data that stands for no object gives nothing, and is no success.
    EXPECT_EQ(TextOf(kGWFlavorImage), "code " + std::to_string(kQRErrClipboard));
    fClipboard->AddFlavor(Text("stand-in").Get());
    TQRCountedPtr<IGWFlavorData> holder;
    EXPECT_EQ(fClipboard->GetFlavor(kGWFlavorText, holder, false), kQRNoError);
    EXPECT_EQ(TextOf('none'), "code " + std::to_string(kQRErrClipboard));

    // A flavour whose object kind is added replaces the data of that kind.
    fClipboard->AddFlavor(Bytes('imag', "image").Get());
    // The new 'imag' takes the place of 'PICT', whose object kind is 'imag'; with 'RTF ' and the
    // text that makes three.
    EXPECT_EQ(fClipboard->GetFlavorCount(), 3u);
    EXPECT_EQ(TextOf('PICT'), "code " + std::to_string(kQRErrClipboard));

    // Converters, in both directions; a later success replaces an earlier one.
    fClipboard->SetFlavor(Bytes('RTF ', "r").Get());
    fClipboard->AddFlavor(Bytes('HTML', "h").Get());
    fClipboard->AddConverter('RTF ', 'utxt', 0, std::make_unique<TConverter>("rtf", true));
    fClipboard->AddConverter('utxt', 'HTML', kGWConvertBothWays, std::make_unique<TConverter>("html", true));
    fClipboard->AddConverter('RTF ', 'none', 0, std::make_unique<TConverter>("broken", false));
    // Without the convert argument only the stored flavours are searched.
    EXPECT_EQ(TextOf('utxt', false), "code " + std::to_string(kQRErrClipboard));
    // The first converter makes "rtf:r" from 'RTF '. The second, registered for both ways, then
    // runs backwards from 'HTML' and its "html:h" replaces that.
    EXPECT_EQ(TextOf('utxt', true), "html:h");
    EXPECT_EQ(TextOf('none', true), "code " + std::to_string(kQRErrClipboard));
    // 'none' is listed although its converter fails, so a listed type can still give an error when
    // asked for.
    EXPECT_EQ(Types(true), (std::vector<TQRFourCC>{'RTF ', kGWFlavorAny, 'HTML', 'utxt', 'none'}));

    // Bad flags.
    TGWFlavorData data;
    try {
        data.SetData('x   ', "x", 1, 8);
        ADD_FAILURE();
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrBadArgument);
    }
    // Static, because the data object below holds this pointer instead of a copy.
    static const char kept[] = "kept";
    data.SetData('keep', kept, 4, kGWDataKeepPointer);
    EXPECT_EQ(data.GetData(), reinterpret_cast<const uint8*>(kept));
    data.SetData('copy', kept, 4, kGWDataCopyAlso);
    EXPECT_NE(data.GetData(), reinterpret_cast<const uint8*>(kept));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.GetData()), 4), "kept");
}

// Joins whole strings by their stored length, so the zero bytes inside part records survive.
std::string Joined(std::initializer_list<std::string> pieces)
{
    std::string out;
    for (const std::string& piece : pieces)
        out.append(piece);
    return out;
}

TEST_F(GWClipboardTest, PartsGoThroughThePartStream)
{
    // Built from a count and a character: a literal "\0" would give an empty string, and the end
    // mark would be missing.
    const std::string kMore(1, '\x01');
    const std::string kEnd(1, '\0');
    // Reading parts back needs their classes in the registry.
    RegisterFrameworkParts();
    TQRCountedPtr<TGWLeafPart> a;
    TQRCountedPtr<TGWLeafPart> b;
    TGWLeafPart::Create(a);
    TGWLeafPart::Create(b);
    a->SetID('aaaa');
    b->SetID('bbbb');
    // Writes one part alone and takes the bytes up to the stream's position, which gives the
    // expected record without spelling it out.
    auto block = [](TGWLeafPart& part) {
        TQRMemoryStream stream;
        TGWPartRegistry::WritePart(stream, part);
        return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
    };
    // A 1 stands before each part written and a 0 ends the list. Null entries are skipped, and a
    // list of nothing but null gives no bytes, not even the end mark.
    struct {
        std::vector<TGWLeafPart*> parts;
        std::string bytes;
        std::vector<TQRFourCC> ids;
    } const cases[] = {
        {{a.Get(), nullptr, b.Get()}, Joined({kMore, block(*a.Get()), kMore, block(*b.Get()), kEnd}), {'aaaa', 'bbbb'}},
        {{a.Get(), nullptr}, Joined({kMore, block(*a.Get()), kEnd}), {'aaaa'}},
        {{nullptr}, "", {}},
    };
    for (const auto& c : cases) {
        TQRPtrArray<TGWLeafPart> parts;
        parts.SetGrowth(4);
        for (TGWLeafPart* part : c.parts)
            parts.Append(TQRCountedPtr<TGWLeafPart>(part));
        TQRCountedPtr<TGWPartData> data;
        data.Adopt(new TGWPartData(parts));
        EXPECT_EQ(data->GetFlavor(), kGWFlavorPart);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->GetData()), size_t(data->GetSize())), c.bytes);
        TQRPtrArray<TGWLeafPart> back;
        back.SetGrowth(4);
        data->ReadParts(back);
        // Stops here on a wrong count, since the loop below uses the same index for the expected
        // ids.
        ASSERT_EQ(back.GetCount(), c.ids.size());
        for (uint32 i = 0; i < back.GetCount(); ++i) {
            // Nulls leave no gap when read back: in the first case the part at index 2 returns at
            // index 1, with the id 'bbbb'.
            EXPECT_EQ(back[i]->GetID(), c.ids[i]);
            EXPECT_NE(back[i].Get(), c.parts[0]) << "copies";
        }
    }
}

} // namespace
