// The image and cursor forms.
#include "RCImages.h"
#include "RCImageGenerators.h"
#include "RCText.h"

#include "QRColorIcon.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRImageData.h"
#include "QRPixelMap.h"
#include "QRStream.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>

namespace {

// Caps both sides in the generate line, in rows of pixels and in rendered headers. At 2048 by 2048
// the 4-byte pixels take 16 MiB, so sizes and row offsets stay well inside int32.
constexpr int64 kMaxSide = 2048;
constexpr int32 kCursorSize = 16;

// The characters of colour codes: every printable one but the space and the quotes, which
// start quoted words. A palette that needs more codes than there are characters uses pairs.
constexpr std::string_view kCodeCharacters =
    ".abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()*+,-/:;<=>?@[\\]^_`{|}~";

// What the lines of an image body add up to. ParseLine fills it in whatever order the lines come,
// so rules that span several lines wait for RCEncodeImage. codeLength is 0 until a colour sets it,
// and width and height come from the generate line or are worked out later from the rows.
struct TArt {
    std::map<std::string, uint32> palette;
    size_t codeLength = 0;
    std::vector<std::string> rows;
    std::string generator;
    int32 width = 0;
    int32 height = 0;
    bool mask = false;
    bool unpacked = false;
};

// Turns a colour word into 0xAARRGGBB and leaves color untouched when the word does not fit. With
// alpha the last two digits move to the top: #FF000080 is read as 0xFF000080 and becomes
// 0x80FF0000, a half-transparent red.
bool ParseColor(const std::string& text, uint32& color)
{
    if (text == "none") {
        color = 0;
        return true;
    }
    // The length check also bounds the loop below to eight digits, which is what a uint32 holds.
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9))
        return false;
    uint32 value = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        const int32 digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        value = value << 4 | uint32(digit);
    }
    // 0xAARRGGBB: the source writes red first and alpha last.
    color = text.size() == 7 ? 0xFF000000u | value : value << 24 | value >> 8;
    return true;
}

bool ParseSize(const std::string& text, int32& size)
{
    int64 value = 0;
    // The range is tested on the 64-bit value, before narrowing, so a huge number cannot wrap into
    // a valid size.
    if (!RCParseInteger(text, value) || value < 1 || value > kMaxSide)
        return false;
    size = int32(value);
    return true;
}

// Adds one split line to art; words must hold at least the keyword. A keyword with the wrong
// number of words falls through to the last branch, and an error left empty means success.
bool ParseLine(const std::vector<std::string>& words, TArt& art, std::string& error)
{
    const std::string& keyword = words[0];
    if (keyword == "mask" && words.size() == 1) {
        art.mask = true;
    } else if (keyword == "unpacked" && words.size() == 1) {
        art.unpacked = true;
    } else if (keyword == "color" && words.size() == 3) {
        uint32 color = 0;
        const std::string& code = words[1];
        // Rows have no separators between pixels, so Paint cuts them in steps of codeLength. Codes
        // of mixed lengths would make that cut ambiguous.
        if (code.size() > 2 || (art.codeLength && code.size() != art.codeLength)) {
            error = "a colour is named by one character, or by two in every colour";
        } else if (art.palette.count(code)) {
            error = "the colour " + code + " is named twice";
        } else if (!ParseColor(words[2], color)) {
            error = "a colour is none, #RRGGBB or #RRGGBBAA";
        } else {
            art.palette[code] = color;
            art.codeLength = code.size();
        }
    } else if (keyword == "row" && words.size() == 2) {
        // Stored unchecked, because the colours a row uses may be named further down.
        art.rows.push_back(words[1]);
    } else if (keyword == "generate" && words.size() == 4) {
        if (!art.generator.empty())
            error = "one generate line at most";
        else if (!ParseSize(words[2], art.width) || !ParseSize(words[3], art.height))
            error = "the size is a width and a height of 1 to " + std::to_string(kMaxSide);
        else
            art.generator = words[1];
    } else {
        error = "write color C VALUE, row PIXELS, generate NAME WIDTH HEIGHT, mask or unpacked";
    }
    return error.empty();
}

// The rows through the palette; the first fault is reported with the row's line.
bool Paint(const TArt& art, const std::vector<int32>& rowLines, const TRCBody& body, TRCDiagnostics& diagnostics,
           TRCCanvas& canvas)
{
    for (size_t y = 0; y < art.rows.size(); ++y) {
        const std::string& row = art.rows[y];
        // The canvas width is the first row's length divided by codeLength, rounded down, so this
        // test covers the first row too: with pairs, a first row of 5 characters gives width 2,
        // which needs 4, and is refused.
        if (row.size() != size_t(canvas.Width()) * art.codeLength) {
            diagnostics.Error(body.file, rowLines[y],
                              "this row has " + std::to_string(row.size() / art.codeLength) + " pixels, the first " +
                                  std::to_string(canvas.Width()));
            return false;
        }
        for (int32 x = 0; x < canvas.Width(); ++x) {
            const std::string code = row.substr(size_t(x) * art.codeLength, art.codeLength);
            const auto color = art.palette.find(code);
            if (color == art.palette.end()) {
                diagnostics.Error(body.file, rowLines[y], "no colour is named " + code);
                return false;
            }
            canvas.At(x, int32(y)) = color->second;
        }
    }
    return true;
}

// Describes the canvas to the image writers: 4 bytes a pixel and no padding between rows, as
// TRCCanvas::At lays them out. The canvas should outlive the map, since RCRenderImage relies on
// the same Set call to have its own vector filled.
TQRPixelMap MapOf(TRCCanvas& canvas)
{
    TQRPixelMap map;
    map.Set(canvas.Pixels(), 4 * canvas.Width(), canvas.Width(), canvas.Height(), 32, 32, 4, true,
            kQRPixelFormatPlain);
    return map;
}

// Copies from the start of the stream up to its current position, so call it right after writing,
// before anything moves the position.
std::vector<uint8> Written(TQRBinaryStream& stream)
{
    return std::vector<uint8>(stream.GetData(), stream.GetData() + stream.GetPosition());
}

} // namespace

// Collects all lines into a TArt, checks how they combine, paints or generates a canvas, then
// writes it in the format of the type. bytes is assigned only at the end, so a failure leaves it
// as it was.
bool RCEncodeImage(const TRCBody& body, TQRFourCC type, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes)
{
    TArt art;
    std::vector<int32> rowLines;
    const bool parsed = RCEncodeEachLine(body, diagnostics, [&](size_t i, std::string& error) {
        std::vector<std::string> words;
        if (!RCSplitWords(body.lines[i], words, error))
            return false;
        // Keeps rowLines in step with art.rows, so that Paint can report row y with its source
        // line although blank lines, comments and colours may stand between rows.
        if (!words.empty() && words[0] == "row")
            rowLines.push_back(body.LineOf(i));
        return ParseLine(words, art, error);
    });
    if (!parsed)
        return false;
    // For faults of the body as a whole, which belong to no single line; they are reported at its
    // first line. It returns false so that a check can report and leave in one statement.
    auto fail = [&](const std::string& message) {
        diagnostics.Error(body.file, body.firstLine, RCQuoteForSource(RCCodeBytes(type), '\'') + ": " + message);
        return false;
    };
    if (type != kQRTypeUIImage && type != kQRTypeColorIcon)
        return fail("the image form makes 'UImg' and 'CICN' resources");
    if ((art.mask || art.unpacked) && type != kQRTypeUIImage)
        return fail("only a 'UImg' can be a mask or unpacked");
    if (art.mask && art.unpacked)
        return fail("a mask is always packed");
    // Equal flags mean that both are missing or both are present, and either case is refused.
    if (art.generator.empty() == art.rows.empty())
        return fail("an image has either rows or a generate line");
    if (!art.rows.empty()) {
        // Must come before the width is computed, which divides by codeLength.
        if (art.codeLength == 0)
            return fail("rows need colours");
        art.width = int32(art.rows[0].size() / art.codeLength);
        art.height = int32(art.rows.size());
        if (art.width > kMaxSide || art.height > kMaxSide)
            return fail("an image is at most " + std::to_string(kMaxSide) + " pixels wide and high");
    }
    TRCCanvas canvas(art.width, art.height);
    // Paint has already reported its fault with the row's line, so nothing is added here, while
    // RCGenerateImage only answers false and needs the message.
    if (!art.rows.empty() && !Paint(art, rowLines, body, diagnostics, canvas))
        return false;
    if (!art.generator.empty() && !RCGenerateImage(art.generator, canvas))
        return fail("no generator is named " + art.generator + "; there are " + RCImageGeneratorNames());

    TQRBinaryStream stream;
    const TQRPixelMap map = MapOf(canvas);
    if (art.mask) {
        // A mask keeps only the alpha of each pixel: #00000080 gives coverage 0x80, and the red,
        // green and blue digits are dropped.
        std::vector<uint8> coverage(size_t(art.width) * size_t(art.height));
        for (size_t i = 0; i < coverage.size(); ++i)
            coverage[i] = uint8(canvas.Pixels()[i] >> 24);
        QRWriteImageMask(stream, coverage.data(), art.width, art.height);
    } else if (type == kQRTypeUIImage) {
        QRWriteImage(stream, map, !art.unpacked);
    } else {
        QRWriteColorIconData(stream, map);
    }
    bytes = Written(stream);
    return true;
}

bool RCEncodeCursor(const TRCBody& body, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes)
{
    std::vector<uint8> image(2 * kCursorSize, 0), mask(2 * kCursorSize, 0);
    // hotX stays -1 until a hot spot is found, which serves both the check for a second one and
    // the final check for none.
    int32 rows = 0, hotX = -1, hotY = -1;
    const bool parsed = RCEncodeEachLine(body, diagnostics, [&](size_t i, std::string& error) {
        const std::string& line = body.lines[i];
        // Stops a 17th row before it would index past the end of the planes.
        if (rows == kCursorSize) {
            error = "a cursor has 16 rows";
            return false;
        }
        if (line.size() != size_t(kCursorSize)) {
            error = "a cursor row has 16 marks";
            return false;
        }
        for (int32 x = 0; x < kCursorSize; ++x) {
            const char c = line[size_t(x)];
            // Only these four marks are folded to their plain form; another lowercase letter stays
            // as it is and is refused below.
            const bool hot = c == 'b' || c == 'w' || c == 'i' || c == ',';
            const char mark = c == ',' ? '.' : hot ? char(c - 'a' + 'A') : c;
            if (mark != 'B' && mark != 'W' && mark != 'I' && mark != '.') {
                error = std::string("a cursor mark is B, W, I or . (the hot spot b, w, i or ,), not ") + c;
                return false;
            }
            if (hot) {
                if (hotX >= 0) {
                    error = "the hot spot is marked twice";
                    return false;
                }
                hotX = x;
                hotY = rows;
            }
            // Two bytes a row, leftmost pixel in the highest bit: row 3, column 10 is bit 0x20 of
            // byte 7.
            const uint8 bit = uint8(0x80 >> (x % 8));
            const size_t at = size_t(rows * 2 + x / 8);
            if (mark == 'B' || mark == 'I')
                image[at] |= bit;
            if (mark == 'B' || mark == 'W')
                mask[at] |= bit;
        }
        ++rows;
        return true;
    });
    if (!parsed)
        return false;
    if (rows != kCursorSize || hotX < 0) {
        diagnostics.Error(body.file, body.firstLine, "a cursor has 16 rows of 16 marks and one hot spot");
        return false;
    }
    bytes = image;
    bytes.insert(bytes.end(), mask.begin(), mask.end());
    // The vertical coordinate comes first, each as a big-endian 16-bit number: row 3, column 10 is
    // written 00 03 00 0A.
    for (int32 v : {hotY, hotX}) {
        bytes.push_back(uint8(v >> 8));
        bytes.push_back(uint8(v));
    }
    static_assert(4 * kCursorSize + 4 == kQRCursorResourceSize);
    return true;
}

namespace {

// The inverse of ParseColor. Only the value 0 becomes none; a transparent pixel that still carries
// colour, such as 0x00FF0000, is written #FF000000 so that its bits survive being built back.
std::string ColorText(uint32 color)
{
    if (color == 0)
        return "none";
    // Room for the longest form: #, eight digits and the closing zero.
    char text[10];
    const uint32 rgb = color & 0xFFFFFF;
    if ((color >> 24) == 0xFF)
        std::snprintf(text, sizeof text, "#%06X", rgb);
    else
        std::snprintf(text, sizeof text, "#%06X%02X", rgb, color >> 24);
    return text;
}

// The pixels as pixel art: colours in the order they first appear, the transparent one first
// so that it is written '.'. False when even pairs of characters cannot name them all.
bool RenderArt(const std::vector<uint32>& pixels, int32 width, const std::string& options, std::string& lines)
{
    std::vector<uint32> colors;
    std::map<uint32, size_t> index;
    auto add = [&](uint32 color) {
        // emplace succeeds only for a colour not seen before, so a colour's index is also its
        // place in colors.
        if (index.emplace(color, colors.size()).second)
            colors.push_back(color);
    };
    // Index 0 maps to the first code character, the dot, or to two dots when pairs are used.
    if (std::find(pixels.begin(), pixels.end(), 0u) != pixels.end())
        add(0);
    for (uint32 p : pixels)
        add(p);
    const size_t n = kCodeCharacters.size();
    if (colors.size() > n * n)
        return false;
    // There are 92 code characters, so the 93rd colour switches all codes to pairs. Index 95 is
    // then 1 and 3, written ac.
    const bool pairs = colors.size() > n;
    auto code = [&](size_t i) {
        return pairs ? std::string{kCodeCharacters[i / n], kCodeCharacters[i % n]} : std::string(1, kCodeCharacters[i]);
    };
    lines = options;
    for (size_t i = 0; i < colors.size(); ++i)
        lines += "color " + code(i) + " " + ColorText(colors[i]) + "\n";
    for (size_t y = 0; y < pixels.size() / size_t(width); ++y) {
        lines += "row ";
        for (size_t x = 0; x < size_t(width); ++x)
            lines += code(index[pixels[y * size_t(width) + x]]);
        lines += "\n";
    }
    return true;
}

} // namespace

// Decodes the resource into 32-bit pixels and hands them to RenderArt, with an options line for
// what the pixels alone cannot tell: that it is a mask, or a 'UImg' stored unpacked.
bool RCRenderImage(TQRFourCC type, const std::vector<uint8>& bytes, std::string& lines)
{
    if ((type != kQRTypeUIImage && type != kQRTypeColorIcon) || bytes.size() < size_t(kQRImageHeaderSize))
        return false;
    TQRBinaryStream stream;
    stream.InitOnBuffer(bytes.data(), int32(bytes.size()), kQRStreamRead);
    TQRImageHeader header;
    // The sides are limited before the pixel vector is allocated, so a damaged header cannot ask
    // for a huge one. The limit matches RCEncodeImage, which would refuse a larger picture.
    if (QRReadImageHeader(stream, header) != kQRNoError || header.width > kMaxSide || header.height > kMaxSide)
        return false;
    std::vector<uint32> pixels(size_t(header.PixelCount()));
    std::string options;
    TQRPixelMap map;
    map.Set(pixels.data(), 4 * header.width, header.width, header.height, 32, 32, 4, true, kQRPixelFormatPlain);
    if (header.IsMask()) {
        // A mask in a 'CICN' is turned down because RCEncodeImage accepts the mask line only for
        // 'UImg'.
        if (type != kQRTypeUIImage || QRReadImageMask(stream, header, map) != kQRNoError)
            return false;
        options = "mask\n";
    } else {
        if (QRReadImagePlanes(stream, header, map) != kQRNoError)
            return false;
        if (type == kQRTypeUIImage && !header.IsPacked())
            options = "unpacked\n";
    }
    // Whatever the writer would not make again (another packing, extra planes) is caught when
    // the source is built back.
    return RenderArt(pixels, header.width, options, lines);
}

bool RCRenderCursor(const std::vector<uint8>& bytes, std::string& lines)
{
    if (bytes.size() != size_t(kQRCursorResourceSize))
        return false;
    // The cast to int16 restores the sign, so FF FF reads as -1 and fails the range check. A hot
    // spot outside the grid has no mark to carry it and cannot be written in this form.
    const int32 hotY = int16(bytes[64] << 8 | bytes[65]), hotX = int16(bytes[66] << 8 | bytes[67]);
    if (hotX < 0 || hotX >= kCursorSize || hotY < 0 || hotY >= kCursorSize)
        return false;
    lines.clear();
    for (int32 y = 0; y < kCursorSize; ++y) {
        for (int32 x = 0; x < kCursorSize; ++x) {
            const uint8 bit = uint8(0x80 >> (x % 8));
            const bool d = bytes[size_t(y * 2 + x / 8)] & bit;
            // The mask plane starts at byte 32, right after the image plane.
            const bool m = bytes[size_t(32 + y * 2 + x / 8)] & bit;
            const char mark = m ? (d ? 'B' : 'W') : (d ? 'I' : '.');
            // The hot spot's mark is written in lowercase, or as a comma for a dot, which
            // RCEncodeCursor folds back.
            lines += x == hotX && y == hotY ? (mark == '.' ? ',' : char(mark - 'A' + 'a')) : mark;
        }
        lines += "\n";
    }
    return true;
}
