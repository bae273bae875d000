// Compares two part trees read from bytes the way the visual editor reads them, part by part,
// and lists every difference with the path of the part: the ids from the root down, so that a
// part added or taken away does not change the paths of its siblings.
#pragma once

#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "QRStream.h"
#include "VLPartReader.h"

#include "gwf/GWPartStreamSupport.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace VLPartTreeTest {

// The tree of the bytes read through the editing reader, a window resource as a windoid.
inline GWTest::TTree ReadForEditing(const std::string& bytes)
{
    TQRMemoryStream stream;
    stream.InitOnBuffer(bytes.data(), int32(bytes.size()), kQRStreamRead);
    TVLEditingReaderScope reader;
    TGWRegistryGuard windows("TGWWindow", false);
    TQRCountedPtr<TGWLeafPart> part;
    TGWPartRegistry::ReadPart(stream, part);
    return GWTest::TTree(std::move(part));
}

inline std::string IDText(TQRFourCC id)
{
    TQRString15 text;
    text.AssignType(int32(id), false);
    return text.Buffer();
}

// The path of a part of a live tree, as the descriptions give it.
inline std::string PathOf(TGWLeafPart& part, TGWLeafPart& root)
{
    std::string path = '/' + IDText(part.GetID());
    if (&part == &root || !part.GetParent())
        return path;
    return PathOf(*part.GetParent(), root) + path;
}

// One line per part: its path, registry and class names, bounds in its parent, shown flag and
// extension code.
inline void DescribeTree(TGWLeafPart& part, const std::string& above, std::vector<std::string>& out)
{
    const std::string path = above + '/' + IDText(part.GetID());
    TQRRect bounds;
    part.GetBoundsToParent(bounds);
    std::ostringstream line;
    line << path << ' ' << part.GetRegistryName().Buffer() << '/' << part.GetClassName() << " at " << bounds.left << ',' << bounds.top << " size " << bounds.Width() << 'x' << bounds.Height()
         << " shown " << part.IsShownFlag() << " ext " << part.GetExtensionCode();
    out.push_back(line.str());
    if (auto* node = dynamic_cast<TGWNodePart*>(&part))
        for (uint32 i = 0; i < node->GetChildCount(); ++i)
            DescribeTree(*node->GetChildAt(i), path, out);
}

inline std::vector<std::string> DescribeBytes(const std::string& bytes)
{
    std::vector<std::string> lines;
    GWTest::TTree tree = ReadForEditing(bytes);
    if (tree)
        DescribeTree(*tree.Get(), "", lines);
    return lines;
}

// The lines of a that b lacks as "- line", then those of b that a lacks as "+ line", each in
// tree order: what changed, part by part.
inline std::vector<std::string> TreeDifferences(const std::string& a, const std::string& b)
{
    const std::vector<std::string> left = DescribeBytes(a);
    const std::vector<std::string> right = DescribeBytes(b);
    std::vector<std::string> out;
    auto missing = [](const std::vector<std::string>& from, const std::vector<std::string>& in, const char* mark,
                      std::vector<std::string>& into) {
        std::vector<std::string> rest = in;
        for (const std::string& line : from) {
            auto found = std::find(rest.begin(), rest.end(), line);
            if (found == rest.end())
                into.push_back(mark + line);
            else
                rest.erase(found);
        }
    };
    missing(left, right, "- ", out);
    missing(right, left, "+ ", out);
    return out;
}

// The differences reduced to their sign and path: which parts came and went.
inline std::vector<std::string> ChangedParts(const std::string& a, const std::string& b)
{
    std::vector<std::string> out;
    for (const std::string& line : TreeDifferences(a, b))
        out.push_back(line.substr(0, line.find(' ', 2)));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace VLPartTreeTest
