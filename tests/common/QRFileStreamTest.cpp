/*
 * Checks the buffered file stream and the colon form in which it stores paths. Most streams get a
 * buffer of 5 or 8 bytes, so that short texts already cross its edges and force loads and flushes.
 * The fixture supplies a temporary folder; Put and Get write and read files there without the
 * stream, which shows what really reached the disk. Injected faults test how write errors travel
 * to Flush and Close. The last test drives a stream with random steps and compares it with a
 * string that acts as the file.
 */
#include "QRFileStream.h"
#include "QRTempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>

namespace {

std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

std::string ReadText(TQRStream& s, int32 n)
{
    // The string starts with room for n bytes and is cut to the number delivered, so a read that
    // meets the end gives a shorter text, down to an empty one.
    std::string text(size_t(n), '\0');
    text.resize(size_t(s.ReadBytes(text.data(), n)));
    return text;
}

TEST(QRRelativePath, StoredFormsRoundTrip)
{
    TQRHeapString base("/A/B/doc.rsr");
    struct TCase {
        const char* path;
        const char* stored;
    };
    // One leading colon stands for the folder of the base, /A/B, and each further one climbs a
    // level: ::C:x.txt goes up to /A and down into C. /A/BC/z shares letters with /A/B but not the
    // folder, so it climbs too. /A/B:c holds a colon that would be read back as a separator, so it
    // is stored unchanged.
    const TCase cases[] = {
        {"/A/C/x.txt", "::C:x.txt"},
        {"/A/B/x.txt", ":x.txt"},
        {"/A/B/sub/y.txt", ":sub:y.txt"},
        {"/y", ":::y"},
        {"/A/BC/z", "::BC:z"},
        {"/A/B:c", "/A/B:c"},
        {"relative.txt", "relative.txt"},
    };
    for (const TCase& c : cases) {
        TQRHeapString stored;
        QRMakeRelativePath(TQRHeapString(c.path), stored, base);
        EXPECT_EQ(Text(stored), c.stored) << c.path;
        TQRHeapString back;
        QRResolveRelativePath(stored, back, base);
        EXPECT_EQ(Text(back), c.path) << c.path;
    }
    // Forms written elsewhere: too many climbs stop at the top; backslashes are separators.
    TQRHeapString back;
    // Seven colons ask for six climbs, but /A/B has only two levels to leave.
    QRResolveRelativePath(TQRHeapString(":::::::x"), back, base);
    EXPECT_EQ(Text(back), "/x");
    QRResolveRelativePath(TQRHeapString(":a\\b"), back, base);
    EXPECT_EQ(Text(back), "/A/B/a/b");
}

using QRFileStream = TQRTempFolder;

TEST_F(QRFileStream, OpeningAndCreating)
{
    // created starts as true so that the failed open must be seen to set it to false.
    bool created = true;
    TQRFileStream reader(Native("missing.txt"), kQRFileRead, kQRFileStreamBufferSize, &created);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(reader.GetResult(), int32(0x8001002B));
    EXPECT_FALSE(created);
    TQRFileStream refused(Native("missing.txt"), kQRFileWrite | kQRFileNoCreate, 8, &created);
    EXPECT_EQ(refused.GetResult(), int32(0x8001002B));
    EXPECT_FALSE(std::filesystem::exists(At("missing.txt")));

    {
        TQRFileStream writer(Native("made.txt"), kQRFileWrite, 8, &created);
        EXPECT_TRUE(created);
        writer.Write("hello, file");
        EXPECT_EQ(writer.Close(), 0);
        // After Close the stream takes no more text: the write sets the error flag, and the file
        // keeps what was closed.
        writer.Write("more");
        EXPECT_TRUE(writer.HasError());
    }
    EXPECT_EQ(Get("made.txt"), "hello, file");
    {
        // Writing only truncates; the destructor flushes as a last resort.
        auto file = File("made.txt");
        TQRFileStream writer(*file.Get(), kQRFileWrite, 8, &created);
        EXPECT_FALSE(created);
        writer.Write("x");
    }
    EXPECT_EQ(Get("made.txt"), "x");
}

TEST_F(QRFileStream, ReadsAndSeeksAcrossTheBuffer)
{
    Put("abc.txt", "0123456789abcdefghij");
    TQRFileStream s(Native("abc.txt"), kQRFileRead, 8);
    EXPECT_EQ(ReadText(s, 5), "01234");
    // Bytes 5 to 14 are read, which crosses the buffer's edge at 8.
    EXPECT_EQ(ReadText(s, 10), "56789abcde");
    EXPECT_EQ(s.GetPosition(), 15);
    s.Seek(2, kQRSeekFromStart);
    EXPECT_EQ(ReadText(s, 3), "234");
    s.Seek(-1, kQRSeekFromCurrent);
    EXPECT_EQ(ReadText(s, 1), "4");

    s.Seek(0, kQRSeekFromEnd);
    // Standing at the end is not yet end of data. The flag comes with the read below that finds
    // nothing, and it is no error.
    EXPECT_TRUE(s.IsGood());
    EXPECT_EQ(ReadText(s, 1), "");
    EXPECT_TRUE(s.IsAtEnd());
    EXPECT_FALSE(s.HasError());
    s.Seek(18, kQRSeekFromStart);
    // Two bytes are left from position 18 of 20, so a request for five delivers two and sets the
    // end flag alone.
    EXPECT_EQ(ReadText(s, 5), "ij");
    EXPECT_EQ(s.GetFlags(), kQRStreamEndOfData);
    s.Seek(25, kQRSeekFromStart);
    // Position 25 lies beyond the 20 bytes and counts as end of data, while a position before the
    // start is an error.
    EXPECT_EQ(s.GetFlags(), kQRStreamEndOfData);
    s.Seek(-1, kQRSeekFromStart);
    EXPECT_TRUE(s.HasError());

    // Pushing back at the start of a buffer loads the part before it; at the file's start it fails.
    s.Seek(8, kQRSeekFromStart);
    s.UnreadChar('Z');
    // The error left by the seek to -1 is gone, so a later good seek is enough to go on.
    EXPECT_FALSE(s.HasError());
    EXPECT_EQ(s.GetPosition(), 7);
    // The pushed-back Z stands in for the 7 in what is read next. The file keeps its 7, as the
    // last check of this test shows.
    EXPECT_EQ(ReadText(s, 3), "Z89");
    s.Seek(0, kQRSeekFromStart);
    s.UnreadChar('0');
    EXPECT_TRUE(s.HasError());

    s.WriteBytes("no", 2);
    EXPECT_TRUE(s.HasError());
    EXPECT_EQ(Get("abc.txt"), "0123456789abcdefghij");
}

TEST_F(QRFileStream, WritesAndSeeksAcrossTheBuffer)
{
    {
        TQRFileStream s(Native("w.txt"), kQRFileWrite, 8);
        s.Write("0123456789abc");
        s.Seek(2, kQRSeekFromStart);
        s.Write("XY");
        s.Seek(0, kQRSeekFromEnd);
        s.Write("!");
        // 13 bytes were written first, XY replaced two of them, and the exclamation mark at the
        // end makes 14.
        EXPECT_EQ(s.GetPosition(), 14);
        char c;
        EXPECT_FALSE(s.ReadChar(c));
        EXPECT_TRUE(s.HasError());
        // The refused read set the stream's error flag, but no write failed, so Close still
        // answers 0.
        EXPECT_EQ(s.Close(), 0);
    }
    EXPECT_EQ(Get("w.txt"), "01XY456789abc!");

    Put("rw.txt", "0123456789ABCDEFGHIJ");
    {
        TQRFileStream s(Native("rw.txt"), kQRFileReadWrite, 8);
        s.Seek(5, kQRSeekFromStart);
        s.WriteBytes("xx", 2);
        // The write ended at position 7 and the read goes on from there: both share one position.
        EXPECT_EQ(ReadText(s, 2), "78");
        s.Seek(18, kQRSeekFromStart);
        // Four bytes at position 18 of 20 replace the last two and add two, so the read of 30
        // below gets 22.
        s.WriteBytes("yyyy", 4);
        s.Seek(0, kQRSeekFromStart);
        EXPECT_EQ(ReadText(s, 30), "01234xx789ABCDEFGHyyyy");
        EXPECT_EQ(s.Close(), 0);
    }
    EXPECT_EQ(Get("rw.txt"), "01234xx789ABCDEFGHyyyy");
}

TEST_F(QRFileStream, FailedWritesReachFlushAndClose)
{
    TQRFileStream s(Native("fail.txt"), kQRFileWrite, 8);
    // Ten bytes do not fit the 8-byte buffer, so the failing write already happens inside
    // WriteBytes.
    QRInjectFileFault(TQRFileFault::kWrite, 1, ENOSPC);
    s.WriteBytes("0123456789", 10);
    EXPECT_TRUE(s.HasError());
    // A full disk is said as such.
    EXPECT_EQ(s.Flush(), int32(0x80010022));
    // The first failure stays: later bytes do not hide it, and Close repeats the code that Flush
    // gave.
    s.WriteBytes("ab", 2);
    EXPECT_EQ(s.Close(), int32(0x80010022));

    // A failure of the last write, which only Close makes, is reported too.
    TQRFileStream late(Native("late.txt"), kQRFileWrite, 8);
    // Three bytes fit the buffer, so nothing has been written yet and the stream still looks good.
    late.WriteBytes("abc", 3);
    EXPECT_TRUE(late.IsGood());
    QRInjectFileFault(TQRFileFault::kWrite, 1, EIO);
    EXPECT_EQ(late.Close(), int32(0x80010024));
}

TEST_F(QRFileStream, TextThroughASmallBuffer)
{
    Put("numbers.txt", "  -12, 3.25e1 \"quoted \\\" text\" word 4294967295");
    TQRFileStream s(Native("numbers.txt"), kQRFileRead, 8);
    int32 i = 0;
    char comma = 0;
    double d = 0;
    TQRString255 quoted;
    char word[8];
    uint32 u = 0;
    // Most of the items cross the 8-byte buffer's edge. The double takes its exponent along,
    // 3.25e1 being 32.5, and the quoted string loses its quotes and the backslash before the inner
    // one. The last number is the largest a uint32 holds.
    s.Read(i).Read(comma).Read(d).Read(quoted).Read(word, sizeof word).Read(u);
    EXPECT_EQ(i, -12);
    EXPECT_EQ(comma, ',');
    EXPECT_EQ(d, 32.5);
    EXPECT_EQ(Text(quoted), "quoted \" text");
    EXPECT_STREQ(word, "word");
    EXPECT_EQ(u, 4294967295u);
    EXPECT_TRUE(s.IsAtEnd());
    EXPECT_FALSE(s.HasError());
}

TEST_F(QRFileStream, PathsRelativeToTheStreamsFile)
{
    std::filesystem::create_directories(At("docs/a"));
    {
        TQRFileStream out(Native("docs/a/doc.txt"), kQRFileWrite);
        // The path is stored relative to the stream's own file, so from docs/a it climbs once and
        // goes down into b.
        out.WritePath(Native("docs/b/x.txt"));
        out.Write(' ');
        out.WritePath(TQRHeapString("/elsewhere:odd"));
        out.Write(' ');
        out.Write(TQRHeapString("plain:text"));
        EXPECT_EQ(out.Close(), 0);
    }
    EXPECT_EQ(Get("docs/a/doc.txt"), "\"::b:x.txt\" \"/elsewhere:odd\" \"plain:text\"");
    TQRFileStream in(Native("docs/a/doc.txt"), kQRFileRead);
    TQRHeapString first;
    TQRHeapString second;
    TQRHeapString third;
    in.ReadPath(first);
    in.ReadPath(second);
    // This item was written with Write, so it is read with Read; the colon in it is text and must
    // not be resolved as a path.
    in.Read(third);
    EXPECT_EQ(Text(first), At("docs/b/x.txt"));
    EXPECT_EQ(Text(second), "/elsewhere:odd");
    EXPECT_EQ(Text(third), "plain:text");
}

// Random seeks, reads, writes and push-backs through a 5-byte buffer agree with a plain model
// of the file, and so do the bytes on disk afterwards.
TEST_F(QRFileStream, AgreesWithAModelOfTheFile)
{
    // The fixed seed makes each run take the same steps, so the round and step in a failure
    // message can be found again.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::string model(size_t(random() % 40), 'a');
        for (char& c : model)
            c = char('a' + random() % 26);
        Put("model.txt", model);
        TQRFileStream s(Native("model.txt"), kQRFileReadWrite, 5);
        size_t position = 0;
        for (int step = 0; step < 200; ++step) {
            switch (random() % 4) {
            case 0: {
                // The target may lie up to two bytes past the end.
                int32 target = int32(random() % (model.size() + 3));
                s.Seek(target, kQRSeekFromStart);
                position = size_t(target);
                break;
            }
            case 1: {
                int32 n = int32(random() % 12);
                // The test on the position is needed because substr throws for a start beyond the
                // size.
                std::string expected = position < model.size() ? model.substr(position, size_t(n)) : "";
                ASSERT_EQ(ReadText(s, n), expected) << round << " " << step;
                position += expected.size();
                break;
            }
            case 2: {
                std::string bytes(size_t(random() % 12), 'A');
                for (char& c : bytes)
                    c = char('A' + random() % 26);
                s.WriteBytes(bytes.data(), int32(bytes.size()));
                // Nothing written leaves a position past the end where it is.
                if (bytes.empty())
                    break;
                // Writing beyond the end fills the gap with zero bytes, and the model has to grow
                // in the same way first.
                if (position > model.size())
                    model.resize(position, '\0');
                // Only the bytes that exist are replaced and the rest is added. With 10 bytes in
                // the model, 5 written at position 8 replace 2 and leave 13.
                model.replace(position, std::min(bytes.size(), model.size() - position), bytes);
                position += bytes.size();
                break;
            }
            default:
                // The character pushed back is the one already there, so the model's bytes stay
                // valid. Position 0 and positions past the end have no such character and are
                // skipped.
                if (position > 0 && position <= model.size()) {
                    s.UnreadChar(model[position - 1]);
                    --position;
                }
                break;
            }
            ASSERT_FALSE(s.HasError()) << round << " " << step;
            ASSERT_EQ(size_t(s.GetPosition()), position);
        }
        ASSERT_EQ(s.Close(), 0);
        ASSERT_EQ(Get("model.txt"), model) << round;
    }
}

} // namespace
