/*
 * Turns a script for the headless back end into a list of steps, each a verb with its arguments as
 * text and a line number. The steps come either from Parse, which reads one step per line, or from
 * the chained calls, which append through Add and return the script itself. Both fill the same
 * form, so the runner handles them alike. Apart from quoting nothing is checked here: numbers,
 * names and argument counts are judged when the runner prepares the steps.
 */
#include "QRScript.h"

#include <cstdio>

namespace {

// Splits a line into words; a text in double quotes is one word, and a line whose first word
// starts with '#' is a comment (later words may be colours). False on an unclosed quote.
bool SplitLine(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A carriage return counts as a blank, so lines ending in CR LF read the same as lines
        // ending in LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#' && words.empty())
            break;
        std::string word;
        // A quote opens a text only at the start of a word: further inside it is an ordinary
        // character. An empty pair of quotes gives an empty word, which still counts as an
        // argument.
        if (c == '"') {
            ++i;
            for (;;) {
                if (i >= line.size())
                    return false;
                char q = line[i++];
                if (q == '"')
                    break;
                // The character after a backslash is taken as it stands, which is how a quote or a
                // backslash gets into a text. A backslash followed by n gives the letter n, not a
                // line break.
                if (q == '\\' && i < line.size())
                    q = line[i++];
                word.push_back(q);
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word.push_back(line[i++]);
        }
        words.push_back(std::move(word));
    }
    return true;
}

std::string Number(int32 n)
{
    return std::to_string(n);
}

} // namespace

// On an unclosed quote out keeps the steps of the lines before it, so the result has to be tested
// before out is used.
bool TQRScript::Parse(const std::string& text, TQRScript& out, std::string& error)
{
    out.fSteps.clear();
    int32 lineNumber = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Blank and comment lines are counted too, so the number in a failure is the line's place
        // in the text.
        ++lineNumber;
        std::vector<std::string> words;
        if (!SplitLine(text.substr(start, end - start), words)) {
            error = "line " + Number(lineNumber) + ": a text has no closing quote";
            return false;
        }
        if (!words.empty()) {
            TQRScriptStep step;
            step.line = lineNumber;
            step.verb = words.front();
            step.args.assign(words.begin() + 1, words.end());
            // "expect msgbox" is one verb with its text.
            if (step.verb == "expect" && !step.args.empty() && step.args.front() == "msgbox") {
                step.verb = "expect msgbox";
                step.args.erase(step.args.begin());
            }
            out.fSteps.push_back(std::move(step));
        }
        // After the last line this is text.size() + 1, which ends the loop. A text that ends in a
        // newline gives one more, empty line, which adds no step.
        start = end + 1;
    }
    return true;
}

TQRScript& TQRScript::Add(const char* verb, std::vector<std::string> args)
{
    fSteps.push_back({int32(fSteps.size()) + 1, verb, std::move(args)});
    return *this;
}

TQRScript& TQRScript::Move(int32 x, int32 y)
{
    return Add("move", {Number(x), Number(y)});
}

TQRScript& TQRScript::Down(const char* button)
{
    return Add("down", {button});
}

TQRScript& TQRScript::Up(const char* button)
{
    return Add("up", {button});
}

TQRScript& TQRScript::Click(int32 x, int32 y, int32 count)
{
    return Add("click", {Number(x), Number(y), Number(count)});
}

TQRScript& TQRScript::Drag(int32 x1, int32 y1, int32 x2, int32 y2, int32 steps)
{
    return Add("drag", {Number(x1), Number(y1), Number(x2), Number(y2), Number(steps)});
}

TQRScript& TQRScript::Wheel(int32 notches)
{
    return Add("wheel", {Number(notches)});
}

TQRScript& TQRScript::Key(const char* combo)
{
    return Add("key", {combo});
}

TQRScript& TQRScript::KeyDown(const char* key)
{
    return Add("keydown", {key});
}

TQRScript& TQRScript::KeyUp(const char* key)
{
    return Add("keyup", {key});
}

TQRScript& TQRScript::Type(const char* text)
{
    return Add("type", {text});
}

TQRScript& TQRScript::Drop(int32 x, int32 y, const std::vector<std::string>& paths)
{
    std::vector<std::string> args = {Number(x), Number(y)};
    args.insert(args.end(), paths.begin(), paths.end());
    return Add("drop", std::move(args));
}

TQRScript& TQRScript::HandOver(const std::vector<std::string>& paths)
{
    return Add("handover", paths);
}

TQRScript& TQRScript::Wait(int32 ticks)
{
    return Add("wait", {Number(ticks)});
}

TQRScript& TQRScript::Settle(int32 rounds)
{
    return Add("settle", {Number(rounds)});
}

TQRScript& TQRScript::Until(const char* name, int32 ticks)
{
    // Without a positive tick count the argument is left out, and the runner then applies its own
    // step budget.
    std::vector<std::string> args = {name};
    if (ticks > 0)
        args.push_back(Number(ticks));
    return Add("until", std::move(args));
}

TQRScript& TQRScript::Answer(const char* kind, const char* path, int32 filter)
{
    // The runner reads these by position and checks their number, so what does not apply must be
    // absent: "cancel" has to stand alone. A filter needs a path before it, and path must not be
    // null, as its first character is read.
    std::vector<std::string> args = {kind};
    if (*path)
        args.push_back(path);
    if (filter >= 0)
        args.push_back(Number(filter));
    return Add("answer", std::move(args));
}

TQRScript& TQRScript::Options(bool on)
{
    return Add("options", {on ? "on" : "off"});
}

TQRScript& TQRScript::ExpectMessageBox(const char* text)
{
    return Add("expect msgbox", {text});
}

TQRScript& TQRScript::Shot(const char* name)
{
    return Add("shot", {name});
}

TQRScript& TQRScript::Probe(int32 x, int32 y, uint32 rgb, int32 tolerance)
{
    // Room for '#', six digits and the closing zero; the mask below keeps the number to six
    // digits.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06X", unsigned(rgb & 0xFFFFFF));
    return Add("probe", {Number(x), Number(y), colour, Number(tolerance)});
}

TQRScript& TQRScript::Close()
{
    return Add("close", {});
}

TQRScript& TQRScript::ExpectExit(int32 ticks)
{
    std::vector<std::string> args;
    if (ticks > 0)
        args.push_back(Number(ticks));
    return Add("expect-exit", std::move(args));
}
