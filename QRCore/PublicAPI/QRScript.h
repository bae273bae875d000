// Scripts for the headless back end: the steps a whole-program test plays, from C++
// (Script().Click(40, 10).Settle().Shot("menu")) or from a text file, one step a line:
//
//   move X Y                 down|up [left|right|middle]     click X Y [N]
//   drag X1 Y1 X2 Y2 [STEPS] wheel N                         key COMBO (ctrl+shift+s, F5)
//   keydown|keyup KEY        type "text"                     drop X Y PATH...
//   handover PATH...         wait TICKS                      settle [N]
//   until NAME [TICKS]       answer open|save PATH [FILTER]  answer folder PATH
//   answer color #RRGGBB     answer cancel                   options on|off
//   expect msgbox "TEXT"
//   shot NAME                probe X Y #RRGGBB [TOL]         close
//   expect-exit [TICKS]
//
// A line whose first non-blank character is '#' is a comment; a '#' anywhere else is part of a
// word (#RRGGBB). Texts in double quotes are UTF-8 with \" and \\ as escapes. A click count
// and a drag's steps go up to 1000. `until`
// waits for a predicate the test registered, or for file:PATH (it exists) or title:TEXT (a
// shown window has that title).
// Coordinates are screen coordinates, times are ticks of 16 ms.
#pragma once

#include "QRTypes.h"

#include <string>
#include <vector>

struct TQRScriptStep {
    // The line of the text, or the step's number in a built script.
    int32 line = 0;
    std::string verb;
    std::vector<std::string> args;
};

class TQRScript {
public:
    // Parses a whole text. A line that cannot be read fails with "line N: ..." in error.
    static bool Parse(const std::string& text, TQRScript& out, std::string& error);

    TQRScript& Move(int32 x, int32 y);
    TQRScript& Down(const char* button = "left");
    TQRScript& Up(const char* button = "left");
    TQRScript& Click(int32 x, int32 y, int32 count = 1);
    TQRScript& Drag(int32 x1, int32 y1, int32 x2, int32 y2, int32 steps = 8);
    TQRScript& Wheel(int32 notches);
    TQRScript& Key(const char* combo);
    TQRScript& KeyDown(const char* key);
    TQRScript& KeyUp(const char* key);
    TQRScript& Type(const char* text);
    TQRScript& Drop(int32 x, int32 y, const std::vector<std::string>& paths);
    TQRScript& HandOver(const std::vector<std::string>& paths);
    TQRScript& Wait(int32 ticks);
    TQRScript& Settle(int32 rounds = 3);
    TQRScript& Until(const char* name, int32 ticks = 0);
    TQRScript& Answer(const char* kind, const char* path = "", int32 filter = -1);
    TQRScript& Options(bool on);
    TQRScript& ExpectMessageBox(const char* text);
    TQRScript& Shot(const char* name);
    TQRScript& Probe(int32 x, int32 y, uint32 rgb, int32 tolerance = 0);
    TQRScript& Close();
    TQRScript& ExpectExit(int32 ticks = 0);

    const std::vector<TQRScriptStep>& Steps() const { return fSteps; }

private:
    TQRScript& Add(const char* verb, std::vector<std::string> args);

    std::vector<TQRScriptStep> fSteps;
};

inline TQRScript Script()
{
    return TQRScript();
}
