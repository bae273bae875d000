/*
 * Keeps a menu as a tree of counted nodes, where one class serves as bar, menu and item, and a
 * node acts as a menu once it has items. Nodes come from descriptors, menu resources or a stream,
 * and all their texts run through one parser that separates label, mnemonic and key. Each node
 * points back to its parent, which lets it derive a command from the parent's menu id and its own
 * place. Popups are built on demand by the registered host and discarded when a menu's items are
 * added or removed. A chosen item posts its command as a message, which later dispatches it to a
 * handler.
 */
#include "GWMenu.h"

#include "GWApplicationInterface.h"
#include "GWCommandHandler.h"
#include "GWHandler.h"
#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRStream.h"

namespace {

constexpr TQRFourCC kTypeMENU = 'MENU';
constexpr char kTab = 9;
constexpr uint8 kSubmenuKey = 0x1B;
// Items from the 32nd on have no enable bit and are always enabled.
constexpr int32 kEnableBits = 31;

// One bit an automatic id; bit n of word w stands for id 128 + 32w + n.
uint32 gAutomaticIDs[4] = {};

// Not owned: nothing here deletes the host. While it is null, building a popup throws and no
// tracker is posted.
TGWMenuHost* gMenuHost = nullptr;

char FoldKey(char key) noexcept
{
    return key >= 'a' && key <= 'z' ? char(key - 32) : key;
}

// Splits at the first tab (the label: what follows, and a blank), parses the '/' escapes and
// takes the mnemonic out. Answers the parsed key.
char ParseDisplayText(TQRMenuBase& menu, const TQRString& raw, bool parse, TQRHeapString& text, TQRString& label,
                      int32& mnemonicIndex, int16& mnemonic)
{
    // For "Open", a tab and "Ctrl+O", the tab is at 4: the label becomes "Ctrl+O " and the text
    // "Open". Without a tab the label is left as it was, so one built by SetKey survives a later
    // SetText.
    TQRString255 work;
    work.Assign(raw);
    int32 tab = work.Find(kTab, 0);
    if (tab >= 0) {
        TQRString255 after(work);
        after.Delete(0, tab + 1);
        after.AppendChar(' ');
        label.Assign(after);
        work.SetLength(tab);
    }
    char key = 0;
    menu.ParseItemText(work, key, parse);
    // Only the first '&' marks the mnemonic, but all are dropped from the display text. Its index
    // then names the letter that followed it: "E&xit" gives index 1 and "Exit", whose character 1
    // is 'x'. This runs whatever the parse flag says.
    mnemonicIndex = work.Find('&', 0);
    TQRHeapString display;
    for (int32 i = 0; i < work.GetByteLength(); ++i)
        if (work.Buffer()[i] != '&')
            display.AppendChar(uint8(work.Buffer()[i]));
    text.Assign(display);
    mnemonic = mnemonicIndex >= 0 ? int16(uint8(text.CharAt(mnemonicIndex))) : 0;
    return key;
}

// Reads a menu resource's fields; a stream that ends early throws the end-of-data error.
class TMenuReader {
public:
    explicit TMenuReader(TQRStream& stream) : fStream(stream) {}

    template <class T>
    T Next()
    {
        // The stream is checked after each read, so a caller never goes on with a value from a
        // failed read.
        T value{};
        fStream.Read(value);
        Check();
        return value;
    }
    void Text(TQRString255& out)
    {
        fStream.Read(out);
        Check();
    }
    void Skip(int32 n)
    {
        for (int32 i = 0; i < n; ++i)
            Next<uint8>();
    }
    // The command that follows an item's style byte: even-aligned; 0 is none.
    int32 Command()
    {
        // With the stream at position 37, one pad byte is skipped and the command is read from 38
        // to 41. The zero becomes -1 because -1 is how this class marks an item without its own
        // command.
        if (fStream.GetPosition() & 1)
            Next<uint8>();
        int32 command = Next<int32>();
        return command == 0 ? -1 : command;
    }

private:
    void Check()
    {
        if (!fStream.IsGood())
            QR_THROW(kQRErrEndOfData);
    }
    TQRStream& fStream;
};

struct TItemBytes {
    TQRString255 text;
    uint8 icon = 0;
    uint8 key = 0;
    uint8 mark = 0;
};

// False at the empty text that ends the items.
bool ReadItem(TMenuReader& reader, TItemBytes& out)
{
    // At the ending empty text the icon, key and mark still hold the previous item's bytes, so
    // they may be used only after a true answer.
    reader.Text(out.text);
    if (out.text.IsEmpty())
        return false;
    out.icon = reader.Next<uint8>();
    out.key = reader.Next<uint8>();
    out.mark = reader.Next<uint8>();
    // The style byte is read and dropped to leave the stream where Command expects it.
    reader.Next<uint8>();
    return true;
}

int32 FileIndexOf(const TQRResource* resource) noexcept
{
    return resource && resource->GetFile() ? resource->GetFile()->GetRegistryIndex() : -1;
}

// The file the chain finds the resource in; -1 when none has it.
int32 SourceFileOf(TQRFourCC type, int16 id)
{
    TQRResource* resource = nullptr;
    if (QRGetResource(type, id, &resource, false) != kQRNoError || !resource)
        return -1;
    int32 index = FileIndexOf(resource);
    resource->Release();
    return index;
}

// Releases the resource on every way out of a scope, including a throw from the reader. The handle
// must not be null.
struct TResourceRelease {
    TQRResource* handle;
    ~TResourceRelease() { handle->Release(); }
};

TGWMenuItemDescriptor Describe(const TQRString& text, int32 command, bool separator, int16 menuID, int16 key,
                               bool parse)
{
    TGWMenuItemDescriptor descriptor;
    descriptor.text.Assign(text);
    descriptor.command = command;
    descriptor.separator = separator;
    descriptor.menuID = menuID;
    descriptor.key = key;
    descriptor.parseKeys = parse;
    return descriptor;
}

} // namespace

// The top two bits choose the modifiers and the key lands in 64 to 127. So 0x41 is plain 'A', 0x81
// is 'A' with shift, 0xC1 is 'A' with alt and 0x01 is 'A' with both.
void GWDecodeMenuKeyByte(uint8 byte, char& key, bool& shift, bool& alt) noexcept
{
    if (byte < 64) {
        key = char(byte + 64);
        shift = alt = true;
    } else if (byte < 128) {
        key = char(byte);
        shift = alt = false;
    } else if (byte < 192) {
        key = char(byte - 64);
        shift = true;
        alt = false;
    } else {
        key = char(byte - 128);
        shift = false;
        alt = true;
    }
}

// Hands out the lowest free id and marks it used until TGWFreeMenuID clears its bit. Answers -1
// when all 128 are taken.
int16 TGWAllocateMenuID() noexcept
{
    for (int32 w = 0; w < 4; ++w)
        for (int32 n = 0; n < 32; ++n)
            if (!(gAutomaticIDs[w] & (1u << n))) {
                gAutomaticIDs[w] |= 1u << n;
                return int16(kGWFirstAutomaticMenuID + 32 * w + n);
            }
    return -1;
}

// Ids outside the automatic range are ignored, so no bit outside the table is touched. Id 165 is
// bit 37, which is bit 5 of word 1.
void TGWFreeMenuID(int16 id) noexcept
{
    if (id < kGWFirstAutomaticMenuID || id > kGWLastAutomaticMenuID)
        return;
    int32 bit = id - kGWFirstAutomaticMenuID;
    gAutomaticIDs[bit / 32] &= ~(1u << (bit % 32));
}

TGWMenuHost::~TGWMenuHost() = default;

void GWSetMenuHost(TGWMenuHost* host) noexcept
{
    gMenuHost = host;
}

TGWMenuHost* GWGetMenuHost() noexcept
{
    return gMenuHost;
}

// ---- Construction ---------------------------------------------------------------------------

TGWMenu::TGWMenu(bool menuBar)
{
    InitFromDescriptor(TGWMenuItemDescriptor());
    fMenuBar = menuBar;
}

TGWMenu::TGWMenu(const TGWMenuItemDescriptor& descriptor)
{
    InitFromDescriptor(descriptor);
}

void TGWMenu::InitFromDescriptor(const TGWMenuItemDescriptor& descriptor)
{
    // The separator flag must be set before the key is stored, because StoreKey drops the key of a
    // separator.
    fCommand = descriptor.command;
    fSeparator = descriptor.separator;
    fMenuID = descriptor.menuID;
    fPartClassName.Assign(descriptor.partClassName);
    fExtraValue = descriptor.extraValue;
    char parsed =
        ParseDisplayText(*this, descriptor.text, descriptor.parseKeys, fText, fShortcutLabel, fMnemonicIndex, fMnemonic);
    // A key in the descriptor wins over one parsed from the text. It goes through StoreKey, which
    // keeps a label found after a tab, while a parsed key goes through SetKey, which builds a new
    // label.
    if (descriptor.key != 0)
        StoreKey(char(descriptor.key & 0xFF), false, false);
    else if (parsed != 0)
        SetKey(parsed, false, false);
}

TGWMenu::~TGWMenu()
{
    // Items are counted and can outlive this menu, so their plain back pointers are cleared first.
    // The test matters because an item inserted elsewhere since then already names another parent.
    for (TGWMenuPtr& item : fItems)
        if (item->fParent == this)
            item->fParent = nullptr;
    fItems.clear();
    ClosePopups(false);
    if (fAutomaticID)
        TGWFreeMenuID(fMenuID);
}

void TGWMenu::CreateItem(const TGWMenuItemDescriptor& descriptor, TGWMenuPtr& out)
{
    QRNewCounted<TGWMenu>(out, descriptor);
}

// When no resource is found the result is still a menu, but an empty one. A resource that ends
// early throws.
void TGWMenu::CreateFromResource(int16 id, TGWMenuPtr& out)
{
    QRNewCounted<TGWMenu>(out, false);
    out->ReadResource(id);
}

TGWMenu* TGWMenu::FromInterface(TQRMenuBase* menu) noexcept
{
    return dynamic_cast<TGWMenu*>(menu);
}

// ---- Items ----------------------------------------------------------------------------------

void TGWMenu::InsertItem(const TGWMenuPtr& item, int32 position)
{
    if (!item)
        return;
    int32 count = int32(fItems.size());
    // A position that is negative or past the end appends.
    fItems.insert(fItems.begin() + (position >= 0 && position <= count ? position : count), item);
    // A menu gets an automatic id with its first item, since items without a command of their own
    // derive one from the parent's id. The flag records that the destructor has to give the id
    // back.
    if (fMenuID == -1) {
        fMenuID = TGWAllocateMenuID();
        fAutomaticID = fMenuID != -1;
    }
    // The former parent's popup was built with this item in it, so it is discarded. The former
    // parent's list is not changed: fParent names the menu that took the item last.
    if (item->fParent && item->fParent != this)
        item->fParent->ClosePopups(false);
    item->fParent = this;
    // The popup is filled only when it is built, so it is thrown away here and PreparePopup makes
    // one with the new item.
    ClosePopups(false);
}

void TGWMenu::SetMenuID(int16 id) noexcept
{
    // An automatic id goes back to the pool when another replaces it. Setting the same id again
    // keeps it and its flag.
    if (fAutomaticID && id != fMenuID) {
        TGWFreeMenuID(fMenuID);
        fAutomaticID = false;
    }
    fMenuID = id;
}

void TGWMenu::RemoveItem(TGWMenu* item)
{
    // An item that is not in the list gives index -1, which RemoveItemAt ignores.
    RemoveItemAt(IndexOf(item));
}

void TGWMenu::RemoveItemAt(int32 index)
{
    if (index < 0 || index >= int32(fItems.size()))
        return;
    // This copy keeps the item alive past the erase, which may drop the list's last reference, so
    // that its parent can still be cleared.
    TGWMenuPtr item = fItems[size_t(index)];
    fItems.erase(fItems.begin() + index);
    if (item->fParent == this)
        item->fParent = nullptr;
    ClosePopups(false);
}

void TGWMenu::RemoveAllItems()
{
    Reset();
    fItems.shrink_to_fit();
    ClosePopups(false);
}

TGWMenu* TGWMenu::GetItem(int32 index) const noexcept
{
    return index >= 0 && index < int32(fItems.size()) ? fItems[size_t(index)].Get() : nullptr;
}

int32 TGWMenu::IndexOf(const TGWMenu* item) const noexcept
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].Get() == item)
            return int32(i);
    return -1;
}

void TGWMenu::InsertSeparator(int32 position)
{
    TGWMenuPtr item;
    CreateItem(Describe(QREmptyString, -1, true, -1, 0, false), item);
    InsertItem(item, position);
}

void TGWMenu::Register(bool add)
{
    QRRegisterMenu(this, add);
}

// Applies to this node and everything below it, but a separator stays disabled even when the rest
// is enabled.
void TGWMenu::SetAllEnabled(bool enabled)
{
    fEnabled = enabled && !fSeparator;
    for (TGWMenuPtr& item : fItems)
        item->SetAllEnabled(enabled);
}

// ---- Commands -------------------------------------------------------------------------------

int32 TGWMenu::GetCommand() const
{
    if (fSeparator)
        return -1;
    if (fCommand != -1)
        return fCommand;
    // Menu ids are read unsigned into an int16: negative ones name no command range.
    if (fParent && fParent->fMenuID >= 0 && fParent->fMenuID < 256) {
        // The derived command is the parent's id in the high byte and the zero-based index in the
        // low one: item index 2 of menu 128 answers 128 * 256 + 2 = 32770. It is worked out on
        // each call, so inserting or removing an earlier item changes it.
        int32 index = fParent->IndexOf(this);
        return fParent->fMenuID << 8 | (index < 0 ? 0xFF : index & 0xFF);
    }
    return -1;
}

int16 TGWMenu::IndexOfCommand(int32 command) const
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i]->GetCommand() == command)
            return int16(i);
    return -1;
}

int32 TGWMenu::CommandAt(int32 index) const
{
    TGWMenu* item = GetItem(index);
    return item ? item->GetCommand() : -1;
}

// Searches depth first, an item before its own submenu, and never answers this node itself. The
// command -1 is refused because separators and other items without a command all answer it.
TGWMenu* TGWMenu::FindByCommand(int32 command)
{
    if (command == -1)
        return nullptr;
    for (TGWMenuPtr& item : fItems) {
        if (item->GetCommand() == command)
            return item.Get();
        if (TGWMenu* found = item->FindByCommand(command))
            return found;
    }
    return nullptr;
}

bool TGWMenu::FindItemByCommand(int32 command, TGWMenuPtr& out)
{
    out = FindByCommand(command);
    return bool(out);
}

// ---- Texts and keys -------------------------------------------------------------------------

void TGWMenu::SetText(const TQRString& text, bool parse)
{
    ParseDisplayText(*this, text, parse, fText, fShortcutLabel, fMnemonicIndex, fMnemonic);
}

void TGWMenu::StoreKey(char key, bool shift, bool alt)
{
    // Letters are kept in upper case, which MatchesKey relies on.
    fKey = fSeparator ? 0 : FoldKey(key);
    fShift = shift;
    fAlt = alt;
}

void TGWMenu::SetKey(char key, bool shift, bool alt)
{
    StoreKey(key, shift, alt);
    fShortcutLabel.Assign(QREmptyString);
    if (fKey == 0)
        return;
    TQRString255 label;
    // The prefix strings count from 1: 1 is plain, 2 shift, 3 alt and 4 both. The closing blank
    // matches the one ParseDisplayText puts after a tab label.
    QRGetIndString(label, kGWShortcutPrefixStrings, 1 + (shift ? 1 : 0) + (alt ? 2 : 0));
    label.AppendChar(uint8(fKey));
    label.AppendChar(' ');
    fShortcutLabel.Assign(label);
}

bool TGWMenu::IsMnemonic(char c) const noexcept
{
    return fMnemonic != 0 && fMnemonic < 256 && FoldKey(char(fMnemonic)) == FoldKey(c);
}

bool TGWMenu::MatchesKey(char c, bool shift, bool alt) const noexcept
{
    if (fSeparator || fKey == 0)
        return false;
    // A letter matches in either case, so a stored 'S' accepts 's' with shift up. The modifiers
    // must still agree exactly.
    bool same = c == fKey || (fKey >= 'A' && fKey <= 'Z' && c == fKey + 32);
    return same && shift == fShift && alt == fAlt;
}

// ---- Choosing and popping up ----------------------------------------------------------------

int32 TGWMenu::ChooseItem(bool post)
{
    // The command is answered whether or not it is posted, so the result does not tell if a
    // handler wanted it. The current target is asked first and the default one only when there is
    // none.
    int32 command = GetCommand();
    if (command == -1 || !post)
        return command;
    TGWHandler* target = GetCurrentTarget();
    if (!target)
        target = GetDefaultTarget();
    IGWApplication* application = GWGetCurrentApplication();
    if (!target || !application || !target->WantsCommand(command))
        return command;
    application->GetApplicationHandler()->PostCommand(std::make_unique<TGWMenuCommandMessage>(command, target));
    return command;
}

void TGWMenu::CreatePopupWindoid(bool menuBar, TGWHandler* anchor, bool notify, bool post,
                                 TQRCountedPtr<IGWMenuWindoid>& out)
{
    out = nullptr;
    // Throws when there is no host or the host supplies nothing, so PreparePopup can use the
    // result without a test.
    if (gMenuHost)
        gMenuHost->CreatePopup(menuBar, *this, anchor, notify, post, out);
    if (!out)
        QR_THROW(kQRErrInternal);
}

void TGWMenu::PreparePopup(TGWHandler* anchor, int32 minimumWidth, bool notify, bool post)
{
    // An existing popup is reused and only its anchor changes. The width, notify and post
    // arguments count only when a popup is built.
    if (fPopup) {
        if (fPopup->GetAnchor() != anchor)
            fPopup->SetAnchor(anchor);
        return;
    }
    // An empty menu gets no popup, which is why PopUp tests fPopup again before showing it.
    if (fItems.empty())
        return;
    TQRCountedPtr<IGWMenuWindoid> popup;
    CreatePopupWindoid(fMenuBar, anchor, notify, post, popup);
    fPopup = popup;
    for (TGWMenuPtr& item : fItems) {
        if (fMenuBar)
            item->SetEnabled(true);
        fPopup->AddItem(*item.Get());
    }
    fPopup->FinishBuilding(minimumWidth);
}

void TGWMenu::PopUp(TGWHandler* anchor, const TQRPoint& screenPoint, int32 minimumWidth, const TQRPoint* trackFrom,
                    int32 mode, bool notify, bool post)
{
    PreparePopup(anchor, minimumWidth < 0 ? kGWMenuDefaultMinimumWidth : minimumWidth, notify, post);
    if (mode == kGWMenuEnableAll) {
        SetAllEnabled(true);
    } else if (mode == kGWMenuUpdate) {
        // All items are switched off before the handler's UpdateMenus runs, so whatever it enables
        // starts from a clear state. The popup already exists by now, so EnableAll can invalidate
        // a menu bar's.
        DisableAll();
        TGWHandler* handler = anchor ? anchor : GetCurrentTarget();
        if (handler)
            handler->UpdateMenus();
        EnableAll();
    }
    if (fPopup) {
        fPopup->SetDecorated(fDecorated);
        fPopup->PopUpAt(screenPoint);
    }
    if (trackFrom && gMenuHost)
        gMenuHost->PostTracker(*trackFrom);
}

// Closes the popup but keeps it for the next PopUp, while ClosePopups discards it and forces a
// rebuild.
void TGWMenu::ClosePopup()
{
    if (fPopup)
        fPopup->CloseMenu();
}

void TGWMenu::ClosePopups(bool recursive)
{
    if (fPopup) {
        // The local reference keeps the popup alive until Discard returns, even if that call leads
        // back into this menu.
        TQRCountedPtr<IGWMenuWindoid> popup = std::move(fPopup);
        popup->Discard();
    }
    if (recursive)
        for (TGWMenuPtr& item : fItems)
            item->ClosePopups(true);
}

void TGWMenu::CloseChain()
{
    for (TGWMenu* menu = this; menu; menu = menu->fParent)
        menu->ClosePopup();
}

// ---- Reading --------------------------------------------------------------------------------

void TGWMenu::ReadResource(int16 id)
{
    TQRResource* resource = nullptr;
    // The command menu type is tried first and the plain one second. Only the first has a command
    // after each item. If neither is found, the node is left as it was.
    bool commands = QRGetResource(kQRTypeMenu, id, &resource, true) == kQRNoError && resource;
    if (!commands && (QRGetResource(kTypeMENU, id, &resource, true) != kQRNoError || !resource))
        return;
    TResourceRelease release{resource};
    fSourceFile = FileIndexOf(resource);
    TQRResourceStream stream(resource, kQRStreamRead);
    TMenuReader reader(stream);
    uint16 headerID = reader.Next<uint16>();
    reader.Skip(8);
    // The lowest bit is shifted out unused, so item 1 is governed by bit 1. Flags with only bit 2
    // clear leave item 2 disabled. The loop shifts once per item to keep the current one in the
    // lowest bit.
    uint32 enableFlags = reader.Next<uint32>() >> 1;
    TQRString255 title;
    reader.Text(title);
    // A header id of 0 means the menu goes by its resource id.
    SetMenuID(headerID == 0 ? id : int16(headerID));
    SetText(title, false);
    TItemBytes bytes;
    for (int32 number = 1; ReadItem(reader, bytes); ++number) {
        // A leading zero byte becomes a blank and the rest of the text is kept.
        if (bytes.text.Buffer()[0] == 0) {
            TQRString255 blank(" ");
            blank.AppendBytes(bytes.text.Buffer() + 1, bytes.text.GetByteLength() - 1);
            bytes.text.Assign(blank);
        }
        int32 command = commands ? reader.Command() : -1;
        TGWMenuPtr item;
        // The key byte is passed as the key itself, without modifiers. The cast makes 0xFF into
        // -1, and the mask in InitFromDescriptor turns it back into 0xFF.
        CreateItem(Describe(bytes.text, command, QRIsMenuSeparator(bytes.text), -1, int16(int8(bytes.key)), true),
                   item);
        if (bytes.icon != 0)
            item->SetIconNumber(bytes.icon);
        item->SetEnabled(number > kEnableBits || (enableFlags & 1) != 0);
        item->SetSourceFile(fSourceFile);
        AppendItem(item);
        enableFlags >>= 1;
    }
}

void TGWMenu::ReadStream(TQRStream& stream)
{
    TMenuReader reader(stream);
    int16 menuID = reader.Next<int16>();
    reader.Skip(12);
    TQRString255 title;
    reader.Text(title);
    int32 sourceFile = SourceFileOf(kQRTypeMenu, menuID);
    // If the tree already has a menu with this id, the items are added to it and the title just
    // read is not used. Otherwise a new title item is made.
    TGWMenu* menu = FindMenu(menuID);
    if (!menu) {
        TGWMenuPtr titleItem;
        CreateItem(Describe(title, -1, false, menuID, 0, true), titleItem);
        titleItem->SetSourceFile(sourceFile);
        // After this the list holds a reference, which keeps the plain pointer in menu valid once
        // titleItem goes out of scope.
        AppendItem(titleItem);
        menu = titleItem.Get();
    }
    TItemBytes bytes;
    while (ReadItem(reader, bytes)) {
        // Read for submenu items too, though they don't use it, because the next item starts after
        // it.
        int32 command = reader.Command();
        bool separator = QRIsMenuSeparator(bytes.text);
        char parsed = 0;
        // The escapes are parsed here, once, and the item is then created with parsing off, so
        // that the text is not parsed a second time.
        ParseItemText(bytes.text, parsed, true);
        TGWMenuPtr item;
        // With this key the mark byte is the id of the submenu's resource. The submenu is read
        // first and the text set afterwards, because ReadResource puts the resource's own title in
        // place. An empty text lets that title stand.
        if (bytes.key == kSubmenuKey) {
            CreateItem(Describe(bytes.text, -1, separator, int16(bytes.mark), 0, false), item);
            item->ReadResource(int16(bytes.mark));
            if (!bytes.text.IsEmpty())
                item->SetText(bytes.text, false);
        } else {
            CreateItem(Describe(bytes.text, command, separator, -1, 0, false), item);
            if (bytes.icon != 0)
                item->SetIconNumber(bytes.icon);
            // A parsed key is taken as it stands: only a real key byte carries modifiers.
            if (bytes.key != 0) {
                char key = 0;
                bool shift = false, alt = false;
                GWDecodeMenuKeyByte(bytes.key, key, shift, alt);
                item->SetKey(key, shift, alt);
            } else if (parsed != 0) {
                item->SetKey(parsed, false, false);
            }
        }
        item->SetSourceFile(sourceFile);
        menu->AppendItem(item);
    }
}

// ---- Lookup by id ---------------------------------------------------------------------------

TGWMenu* TGWMenu::FindMenu(int16 menuID)
{
    // Plain items carry -1: it names no menu.
    if (menuID == -1)
        return nullptr;
    // This node is tested before its items, and the search then goes depth first, so the first
    // match wins if an id occurs twice.
    if (fMenuID == menuID)
        return this;
    for (TGWMenuPtr& item : fItems)
        if (TGWMenu* found = item->FindMenu(menuID))
            return found;
    return nullptr;
}

TGWMenu* TGWMenu::ItemOf(int16 menuID, int32 item)
{
    TGWMenu* menu = FindMenu(menuID);
    // Item numbers count from 1 in this interface and from 0 in the list. Number 0 becomes index
    // -1, for which GetItem answers null.
    return menu ? menu->GetItem(item - 1) : nullptr;
}

// ---- The core's menu interface --------------------------------------------------------------

void TGWMenu::InsertItemAt(const TGWMenuItemDescriptor& descriptor, int32 position)
{
    TGWMenuPtr item;
    CreateItem(descriptor, item);
    InsertItem(item, position);
}

void TGWMenu::CheckItemAt(int32 item, bool checked)
{
    if (TGWMenu* entry = GetItem(item - 1))
        entry->SetChecked(checked);
}

void TGWMenu::EnableItemAt(int32 item, bool enabled)
{
    if (TGWMenu* entry = GetItem(item - 1))
        entry->SetEnabled(enabled);
}

void TGWMenu::SetItemAt(int32 item, const TGWMenuItemDescriptor& descriptor)
{
    TGWMenu* entry = GetItem(item - 1);
    if (!entry)
        return;
    entry->SetText(descriptor.text, descriptor.parseKeys);
    entry->SetCommand(descriptor.command);
    entry->SetSeparator(descriptor.separator);
    entry->SetMenuID(descriptor.menuID);
    // The key comes last: StoreKey looks at the separator flag, and SetKey replaces whatever label
    // SetText took from the text. A key of 0 leaves the label empty.
    entry->SetKey(char(descriptor.key & 0xFF), false, false);
}

void TGWMenu::Reset()
{
    for (TGWMenuPtr& item : fItems)
        if (item->fParent == this)
            item->fParent = nullptr;
    fItems.clear();
}

void TGWMenu::InstallMenuBar()
{
    ShowMenuBar(this);
}

void TGWMenu::DisableAll()
{
    for (TGWMenuPtr& item : fItems) {
        // The titles directly in a menu bar stay enabled, while the items of the menus below them
        // are switched off.
        item->fEnabled = fMenuBar;
        item->DisableAll();
    }
}

// Changes no item's enabled state. A menu bar with a popup has it invalidated, and other menus do
// nothing.
void TGWMenu::EnableAll()
{
    if (fMenuBar && fPopup)
        fPopup->Invalidate();
}

void TGWMenu::LoadMenu(TQRStream& stream, int32, bool)
{
    ReadStream(stream);
}

// The first match below is set, then this node if it has the command too. Enabling also enables
// each menu on the way up, so the item can be reached. Disabling leaves those menus alone, as they
// may hold other enabled items.
bool TGWMenu::EnableFirst(int32 command, bool enable)
{
    bool below = false;
    for (TGWMenuPtr& item : fItems)
        if (item->EnableFirst(command, enable)) {
            below = true;
            break;
        }
    if (GetCommand() == command) {
        fEnabled = enable;
        return true;
    }
    if (below && enable)
        fEnabled = true;
    return below;
}

bool TGWMenu::EnableEvery(int32 command, bool enable, bool check)
{
    bool below = false;
    // The call stands before the || on purpose: the other way round, the first match would stop
    // the later items from being visited.
    for (TGWMenuPtr& item : fItems)
        below = item->EnableEvery(command, enable, check) || below;
    if (GetCommand() == command) {
        fChecked = check;
        fEnabled = enable;
        return true;
    }
    if (below && enable)
        fEnabled = true;
    return below;
}

void TGWMenu::EnableCommand(int32 command, bool enable)
{
    // Separators and items without a command answer -1, so passing it on would change them instead
    // of one command's item.
    if (command != -1)
        EnableFirst(command, enable);
}

void TGWMenu::EnableCheckCommand(int32 command, bool enable, bool check)
{
    if (command != -1)
        EnableEvery(command, enable, check);
}

// Renames every item below this node that has the command, not just the first. A tab or '&' in the
// new text still sets label and mnemonic.
void TGWMenu::SetCommandText(int32 command, const TQRString& text)
{
    if (command == -1)
        return;
    for (TGWMenuPtr& item : fItems) {
        if (item->GetCommand() == command)
            item->SetText(text, false);
        item->SetCommandText(command, text);
    }
}

// Answers the display text, without its '&' marks or tab label. If the command is not found, out
// is left unchanged.
bool TGWMenu::GetCommandText(int32 command, TQRString& out)
{
    TGWMenu* item = FindByCommand(command);
    if (item)
        out.Assign(item->fText);
    return item != nullptr;
}

// The found flag tells a disabled command from one that no item has, since both answer false.
bool TGWMenu::IsCommandEnabled(int32 command, bool& found)
{
    TGWMenu* item = FindByCommand(command);
    found = item != nullptr;
    return item && item->fEnabled;
}

bool TGWMenu::FindCommand(int32 command, int16& menuID, int32& item)
{
    TGWMenu* entry = FindByCommand(command);
    if (!entry || !entry->fParent)
        return false;
    // The item number is counted from 1, so the pair can be handed back to GetItemCommand or
    // DeleteItem.
    menuID = entry->fParent->fMenuID;
    item = entry->fParent->IndexOf(entry) + 1;
    return true;
}

bool TGWMenu::GetItemCommand(int16 menuID, int32 item, int32& command)
{
    TGWMenu* entry = ItemOf(menuID, item);
    command = entry ? entry->GetCommand() : -1;
    return command != -1;
}

void TGWMenu::InsertItem(int16 menuID, const TQRString& text, int32 position, int32 command, bool parse)
{
    TGWMenu* menu = FindMenu(menuID);
    if (!menu)
        return;
    TGWMenuPtr item;
    // A command of 0 is stored as -1, which lets GetCommand derive one from the item's place.
    CreateItem(Describe(text, command == 0 ? -1 : command, QRIsMenuSeparator(text), -1, 0, parse), item);
    menu->InsertItem(item, position);
}

void TGWMenu::InsertSeparator(int16 menuID, int32 position)
{
    if (TGWMenu* menu = FindMenu(menuID))
        menu->InsertSeparator(position);
}

int16 TGWMenu::InsertSubmenu(int16 parentID, const TQRString& title, int16 submenuID, int32 position)
{
    TGWMenu* menu = FindMenu(parentID);
    if (!menu)
        return -1;
    TGWMenuPtr item;
    CreateItem(Describe(title, -1, false, submenuID, 0, false), item);
    // The id is taken at once, rather than with the first item, so the caller gets one through
    // which the empty submenu can be filled.
    if (submenuID == -1) {
        item->fMenuID = TGWAllocateMenuID();
        item->fAutomaticID = item->fMenuID != -1;
    } else {
        item->ReadResource(submenuID);
        if (!title.IsEmpty())
            item->SetText(title, false);
    }
    menu->InsertItem(item, position);
    // Can differ from the id asked for, because a resource with a nonzero header id sets its own.
    return item->fMenuID;
}

void TGWMenu::DeleteItem(int16 menuID, int32 item)
{
    if (TGWMenu* menu = FindMenu(menuID))
        menu->RemoveItemAt(item - 1);
}

int16 TGWMenu::CountItems(int16 menuID)
{
    TGWMenu* menu = FindMenu(menuID);
    return menu ? menu->CountItems() : 0;
}

void TGWMenu::GetSubMenu(int16 menuID, TQRCountedPtr<TQRMenuBase>& out)
{
    out = FindMenu(menuID);
}

// ---- Posted choices -------------------------------------------------------------------------

TGWMenuCommandMessage::TGWMenuCommandMessage(int32 command, TGWHandler* target)
    : TQRMessage(command), fTarget(target)
{
}

TGWMenuCommandMessage::~TGWMenuCommandMessage() = default;

void TGWMenuCommandMessage::Process()
{
    // The menus are invalidated only when the target's DispatchCommand answers true. Without a
    // target the message does nothing.
    if (!fTarget || !fTarget->DispatchCommand(number))
        return;
    if (IGWApplication* application = GWGetCurrentApplication())
        application->InvalidateMenus();
}
